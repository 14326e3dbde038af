// Native dialogs for the page: the message box behind the page's alert.
#pragma once

#include "bridge/call_router.hpp"
#include "platform/platform.hpp"

namespace nx {

class DialogService final : public BridgeService {
 public:
  explicit DialogService(platform::WindowSystem*& windows) : windows_(windows) {}
  bool handle(const PageCall& call, const CallOrigin& origin, const CallReply& reply) override;

 private:
  platform::WindowSystem*& windows_;  // set once the application is built
};

}  // namespace nx
