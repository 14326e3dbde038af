// nxHost.window: list, show, focus and create web view windows (the answer-sheet window).
// Creation happens on a later loop turn; a failure arrives as the page event "window-error".
#pragma once

#include "app/window_registry.hpp"
#include "bridge/call_router.hpp"
#include "platform/platform.hpp"
#include "services/event_service.hpp"

namespace nx {

class WindowService final : public BridgeService {
 public:
  WindowService(platform::WindowSystem*& windows, WindowRegistry& registry, EventService& events)
      : windows_(windows), registry_(registry), events_(events) {}
  bool handle(const PageCall& call, const CallOrigin& origin, const CallReply& reply) override;

  // The full URL of a built-in page named relative to the page origin; empty when it is not one.
  static std::string builtin_page_url(const std::string& url);

 private:
  void create(const PageCall& call, const CallReply& reply);

  platform::WindowSystem*& windows_;
  WindowRegistry& registry_;
  EventService& events_;
};

}  // namespace nx
