// Opens the print dialog of the answer-sheet window. The dialog runs its own loop, so it opens on
// a later turn and this call is answered first; how the dialog ends is not reported.
#include "commands/commands.hpp"
#include "commands/print_window.hpp"

namespace nx::commands {

CommandResult print_pdf(const CommandEnv& env, const nlohmann::json&) {
  platform::WindowSystem* windows = print_window_host(env);
  if (!windows) return fail("Print preview window not found");
  if (auto queued = windows->print_window(std::string(kPrintWindowLabel)); !queued) return fail(queued.error());
  return nullptr;
}

}  // namespace nx::commands
