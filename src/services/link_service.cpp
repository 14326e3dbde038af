#include "services/link_service.hpp"

#include <string>

#include "bridge/args.hpp"

namespace nx {

namespace {

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// A scan rather than a regular expression: std::regex recurses per character and overflows the
// stack on a link of some tens of thousands of characters.
bool is_openable_link(std::string_view url) {
  for (const std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
    if (!url.starts_with(prefix)) continue;
    const std::string_view rest = url.substr(prefix.size());
    return rest.size() >= 2 && is_word_char(rest[0]) && rest[1] != '\n' && rest[1] != '\r';
  }
  return false;
}

bool LinkService::handle(const PageCall& call, const CallOrigin&, const CallReply& reply) {
  if (call.operation != "opener.openUrl") return false;
  auto url = read_string_arg(call.args, "url", call.operation);
  if (!url) {
    reply.fail(url.error());
    return true;
  }
  auto opened = open_outside(*url);
  if (opened) reply.succeed(nullptr);
  else reply.fail(opened.error());
  return true;
}

Result<void> LinkService::open_outside(std::string_view url) {
  if (!is_openable_link(url)) return fail("The link cannot be opened: only web, mail and phone links are allowed.");
  return windows_->open_uri_with_default_handler(url);
}

}  // namespace nx
