// The start-up file list, once: the first call empties it.
#include "commands/commands.hpp"

namespace nx::commands {

CommandResult get_opened_urls(const CommandEnv& env, const nlohmann::json&) {
  return nlohmann::json(env.opened_urls.take());
}

}  // namespace nx::commands
