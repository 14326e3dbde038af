#include "services/dialog_service.hpp"

#include "bridge/args.hpp"

namespace nx {

bool DialogService::handle(const PageCall& call, const CallOrigin&, const CallReply& reply) {
  if (call.operation != "dialog.message") return false;
  auto text = read_string_arg(call.args, "message", call.operation);
  if (!text) {
    reply.fail(text.error());
    return true;
  }
  // The box is not modal and the call answers at once, so the page never waits on it.
  windows_->show_message(*text);
  reply.succeed(nullptr);
  return true;
}

}  // namespace nx
