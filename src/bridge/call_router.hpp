// The page-call road after parsing: the call key, the permission table for dotted operations,
// the bridge services, then the host commands.
#pragma once

#include <string_view>

#include "bridge/dispatcher.hpp"
#include "bridge/page_call.hpp"

namespace nx {

// A family of dotted operations served by the host (files, dialogs, events, windows, links).
class BridgeService {
 public:
  virtual ~BridgeService() = default;
  // False when the operation is not one of this service's.
  virtual bool handle(const PageCall& call, const CallOrigin& origin, const CallReply& reply) = 0;
};

struct RouterEnv {
  std::string_view call_key;
  const DispatchEnv& dispatch;
  std::span<BridgeService* const> services;
};

// False when the call is dropped unanswered (a wrong call key); otherwise it is answered once.
bool route_page_call(const RouterEnv& env, const PageCall& call, const CallOrigin& origin, const CallReply& reply);

std::string not_supported_text(std::string_view operation);

}  // namespace nx
