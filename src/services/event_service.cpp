/*
 * Keeps pairs of window label and event name, and runs a script in each window whose pair matches
 * an emitted event. Pages add and remove pairs for their own window through event.listen and
 * event.unlisten. A pair stays until it is unlistened or forget_window drops it with its window.
 */
#include "services/event_service.hpp"

#include "bridge/args.hpp"

namespace nx {

std::string EventService::delivery_script(const std::string& event, const nlohmann::json& payload) {
  // JSON text is a valid script literal; nothing of the payload is ever spliced in as code.
  return "window.nxHost && window.nxHost.__emit(" + Reply::json_text(event) + ", " + Reply::json_text(payload) + ");";
}

bool EventService::handle(const PageCall& call, const CallOrigin& origin, const CallReply& reply) {
  const bool listen = call.operation == "event.listen";
  if (!listen && call.operation != "event.unlisten") return false;
  auto event = read_string_arg(call.args, "event", call.operation);
  if (!event) {
    reply.fail(event.error());
    return true;
  }
  // The pairs form a set, so listening twice still delivers once and a single unlisten ends it.
  if (listen) listening_.emplace(origin.window_label, *event);
  else listening_.erase({origin.window_label, *event});
  reply.succeed(nullptr);
  return true;
}

void EventService::emit(const std::string& event, const nlohmann::json& payload) {
  const std::string script = delivery_script(event, payload);
  for (const auto& [label, name] : listening_) {
    if (name == event) run_script_(label, script);
  }
}

void EventService::forget_window(const std::string& label) {
  std::erase_if(listening_, [&](const auto& entry) { return entry.first == label; });
}

}  // namespace nx
