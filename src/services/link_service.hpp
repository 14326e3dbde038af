// Hands a link to the system's default handler (browser, mail, phone), never to a shell.
#pragma once

#include <string_view>

#include "bridge/call_router.hpp"
#include "platform/platform.hpp"

namespace nx {

// Only mailto:, tel:, http:// and https:// links with a word character after the prefix.
bool is_openable_link(std::string_view url);

class LinkService final : public BridgeService {
 public:
  explicit LinkService(platform::WindowSystem*& windows) : windows_(windows) {}
  bool handle(const PageCall& call, const CallOrigin& origin, const CallReply& reply) override;
  // Hands an address to the desktop; anything but an openable link is refused.
  Result<void> open_outside(std::string_view url);

 private:
  platform::WindowSystem*& windows_;
};

}  // namespace nx
