#include "services/link_service.hpp"

#include <regex>
#include <string>

#include "bridge/args.hpp"

namespace nx {

bool is_openable_link(std::string_view url) {
  static const std::regex kOpenable(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(std::string(url), kOpenable);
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
