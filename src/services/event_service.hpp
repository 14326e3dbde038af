// Host-to-page events (drag-enter, drag-leave, drag-drop, window-error): which window listens
// to which event, and delivery into those pages. Main thread only.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "bridge/call_router.hpp"

namespace nx {

class EventService final : public BridgeService {
 public:
  using PageScriptRunner = std::function<void(const std::string& label, const std::string& script)>;
  explicit EventService(PageScriptRunner run_script) : run_script_(std::move(run_script)) {}

  bool handle(const PageCall& call, const CallOrigin& origin, const CallReply& reply) override;
  // Delivers to every window that listens to the event.
  void emit(const std::string& event, const nlohmann::json& payload);
  void forget_window(const std::string& label);

  // The script that hands one event to a page's nxHost.
  static std::string delivery_script(const std::string& event, const nlohmann::json& payload);

 private:
  PageScriptRunner run_script_;
  std::set<std::pair<std::string, std::string>> listening_;  // (window label, event)
};

}  // namespace nx
