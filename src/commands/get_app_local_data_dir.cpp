// The folder the page stores its packs in.
#include "commands/commands.hpp"

namespace nx::commands {

CommandResult get_app_local_data_dir(const CommandEnv& env, const nlohmann::json&) {
  auto dir = find_app_local_data_dir(env.env);
  if (!dir) return fail("unknown path");
  return nlohmann::json(*dir);
}

}  // namespace nx::commands
