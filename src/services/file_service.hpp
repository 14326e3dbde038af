// nxHost.fs: whole-file operations on paths inside the file scope. Paths are checked on the
// main thread; the disk work runs on the worker pool and its answer is posted back.
#pragma once

#include <functional>

#include "bridge/call_router.hpp"
#include "services/file_scope.hpp"

namespace nx {

struct FileServiceEnv {
  FileScope& scope;
  std::function<void(std::function<void()>)> run_task;
  std::function<void(std::function<void()>)> post_to_main;
};

class FileService final : public BridgeService {
 public:
  explicit FileService(FileServiceEnv env) : env_(std::move(env)) {}
  bool handle(const PageCall& call, const CallOrigin& origin, const CallReply& reply) override;

 private:
  FileServiceEnv env_;
};

}  // namespace nx
