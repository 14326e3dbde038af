// Opens a page of the product's web site (the update notice's download page) in the desktop's
// browser. Only https links on the web domain or below it; the opener gets the link as parsed
// and serialised here, so what was checked is exactly what opens.
#include <cstdio>

#include "app/identity.hpp"
#include "bridge/args.hpp"
#include "commands/commands.hpp"
#include "support/https_url.hpp"

namespace nx::commands {

constexpr std::string_view kRefused = "Only secure Noggintrix links can be opened.";
constexpr std::string_view kNotOpened = "The Noggintrix download page could not be opened.";

CommandResult open_noggintrix_url(const CommandEnv& env, const nlohmann::json& args) {
  const auto text = read_string_arg(args, "url", "open_noggintrix_url");
  if (!text) return fail(text.error());
  const auto url = parse_https_url(*text);
  if (!url || !is_host_within(url->host, identity::kWebDomain)) return fail(std::string(kRefused));
  if (!env.open_link) return fail(std::string(kNotOpened));
  if (const auto opened = env.open_link(url->href); !opened) {
    std::fprintf(stderr, "noggintrix: %s\n", opened.error().c_str());
    return fail(std::string(kNotOpened));
  }
  return nullptr;
}

}  // namespace nx::commands
