// The host's asynchronous run time: one worker per CPU, started on first use. Workers never
// answer the page themselves; they post to the main loop. Tasks still running when the pool
// goes away are abandoned, not awaited.
#pragma once

#include <functional>
#include <memory>

namespace nx {

class WorkerPool {
 public:
  WorkerPool();
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);

  struct State;

 private:
  std::shared_ptr<State> state_;  // shared with the workers, which may outlive the pool
};

}  // namespace nx
