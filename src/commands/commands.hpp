// The host commands, one file each.
#pragma once

#include "commands/command_env.hpp"

namespace nx::commands {

CommandResult get_opened_urls(const CommandEnv& env, const nlohmann::json& args);
CommandResult get_app_local_data_dir(const CommandEnv& env, const nlohmann::json& args);
CommandResult get_diagnostics(const CommandEnv& env, const nlohmann::json& args);
// Blocks its thread while an earlier call for the same pack id runs; an exception from the
// download comes back as an error result.
CommandResult download_owned_pack(const CommandEnv& env, const nlohmann::json& args);
CommandResult open_noggintrix_url(const CommandEnv& env, const nlohmann::json& args);
CommandResult print_pdf(const CommandEnv& env, const nlohmann::json& args);
CommandResult close_print_window(const CommandEnv& env, const nlohmann::json& args);
// One name that is empty, over 128 bytes or holds a control character fails the whole list.
CommandResult find_font_families(const CommandEnv& env, const nlohmann::json& args);

}  // namespace nx::commands
