// Native dialogs for the page: the message box behind alert, and the open and save dialogs,
// whose picked path is admitted to the file scope for the rest of the run.
#pragma once

#include "bridge/call_router.hpp"
#include "platform/platform.hpp"
#include "services/file_scope.hpp"

namespace nx {

class DialogService final : public BridgeService {
 public:
  DialogService(platform::WindowSystem*& windows, FileScope& scope) : windows_(windows), scope_(scope) {}
  bool handle(const PageCall& call, const CallOrigin& origin, const CallReply& reply) override;

 private:
  platform::WindowSystem*& windows_;  // set once the application is built
  FileScope& scope_;
};

}  // namespace nx
