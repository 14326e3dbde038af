// Closes the answer-sheet window on a later loop turn, after this call is answered; with no such
// window there is nothing to close.
#include "commands/commands.hpp"
#include "commands/print_window.hpp"

namespace nx::commands {

CommandResult close_print_window(const CommandEnv& env, const nlohmann::json&) {
  platform::WindowSystem* windows = print_window_host(env);
  if (!windows) return nullptr;
  if (auto closing = windows->close_window(std::string(kPrintWindowLabel)); !closing) return fail(closing.error());
  return nullptr;
}

}  // namespace nx::commands
