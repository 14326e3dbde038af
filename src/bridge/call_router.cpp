#include "bridge/call_router.hpp"

#include <string>

#include "bridge/call_key.hpp"
#include "bridge/permissions.hpp"

namespace nx {

std::string not_supported_text(std::string_view operation) {
  return "Command " + std::string(operation) + " is not supported on this platform";
}

bool route_page_call(const RouterEnv& env, const PageCall& call, const CallOrigin& origin, const CallReply& reply) {
  if (!call_key_matches(env.call_key, call.call_key)) return false;
  // Nothing, host commands included, is granted to a page of another origin.
  if (!origin.from_builtin_page) {
    reply.fail(not_allowed_text(call.operation));
    return true;
  }

  if (call.operation.find('.') != std::string::npos) {
    if (!is_granted(call.operation, origin)) {
      reply.fail(not_allowed_text(call.operation));
      return true;
    }
    for (BridgeService* service : env.services) {
      if (service->handle(call, origin, reply)) return true;
    }
    // Granted for completeness, but nothing on this platform serves it and the page never calls it.
    reply.fail(not_supported_text(call.operation));
    return true;
  }

  if (!dispatch_command(env.dispatch, call, reply)) reply.fail(not_found_text(call.operation));
  return true;
}

}  // namespace nx
