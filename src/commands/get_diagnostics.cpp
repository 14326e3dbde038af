// The About panel's and the update check's record of this build; never fails.
#include "app/identity.hpp"
#include "commands/commands.hpp"

namespace nx::commands {

CommandResult get_diagnostics(const CommandEnv& env, const nlohmann::json&) {
  // nlohmann::json keeps object keys sorted, so they go out in byte order.
  nlohmann::json info = nlohmann::json::object();
  info["version"] = identity::kVersion;
  info["platform"] = identity::kPlatform;
  info["arch"] = identity::kArch;
  info["appLocalData"] = find_app_local_data_dir(env.env).value_or("");
  return info;
}

}  // namespace nx::commands
