// Reading a host command's named arguments, with the one error text every command shares.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace nx {

// "invalid args `<key>` for command `<command>`: <reason>" when the key is missing or not a string.
Result<std::string> read_string_arg(const nlohmann::json& args, std::string_view key, std::string_view command);

// Options that may be left out: "" / false / the fallback when absent or of another type.
std::string optional_string_arg(const nlohmann::json& args, std::string_view key);
bool optional_flag_arg(const nlohmann::json& args, std::string_view key, bool fallback = false);

}  // namespace nx
