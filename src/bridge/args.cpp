/*
 * Looks up named JSON arguments, turning a bad required one into an error text and a bad optional
 * one into its default.
 */
#include "bridge/args.hpp"

namespace nx {
namespace {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

}  // namespace

Result<std::string> read_string_arg(const nlohmann::json& args, std::string_view key, std::string_view command) {
  // On a value that is not a JSON object, find returns end(), so such arguments are reported as a
  // missing key too.
  const auto it = args.find(key);
  if (it == args.end()) {
    return fail(invalid_args(key, command, "command " + std::string(command) + " missing required key " + std::string(key)));
  }
  // A key that is present but not a string, null included, makes get throw; the library's message
  // becomes the reason.
  try {
    return it->get<std::string>();
  } catch (const nlohmann::json::type_error& e) {
    return fail(invalid_args(key, command, e.what()));
  }
}

std::string optional_string_arg(const nlohmann::json& args, std::string_view key) {
  const auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool optional_flag_arg(const nlohmann::json& args, std::string_view key, bool fallback) {
  const auto it = args.find(key);
  return it != args.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace nx
