// Which of the page's font families this machine draws with fonts of their own, so the page can
// leave the others out of its font stacks before its first layout.
#include "commands/commands.hpp"

namespace nx::commands {
namespace {

constexpr std::size_t kMaxFamilies = 64;
constexpr std::size_t kMaxNameBytes = 128;
constexpr std::string_view kInvalid = "invalid args `families` for command `find_font_families`: expected up to 64 family names";

bool is_family_name(const nlohmann::json& value) {
  if (!value.is_string()) return false;
  const auto& name = value.get_ref<const std::string&>();
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

CommandResult find_font_families(const CommandEnv& env, const nlohmann::json& args) {
  const auto it = args.find("families");
  if (it == args.end() || !it->is_array() || it->size() > kMaxFamilies) return fail(std::string(kInvalid));
  std::vector<std::string> families;
  for (const auto& value : *it) {
    if (!is_family_name(value)) return fail(std::string(kInvalid));
    families.push_back(value.get<std::string>());
  }
  // Without the platform's answer every family stays, as if all were there.
  return nlohmann::json(env.font_families ? env.font_families(families) : families);
}

}  // namespace nx::commands
