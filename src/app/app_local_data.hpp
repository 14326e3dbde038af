// The per-user folder where packs, downloads and the web view's profile live.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nx {

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

EnvLookup process_environment();

// $XDG_DATA_HOME (else $HOME/.local/share) followed by the application identifier, as valid
// UTF-8; nullopt when neither variable names a folder.
std::optional<std::string> find_app_local_data_dir(const EnvLookup& env);

}  // namespace nx
