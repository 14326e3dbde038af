/*
 * Tasks are queued under one mutex and run by detached threads. Each thread holds its own shared
 * pointer to the queue state, so it can finish its task and see the stop flag after the pool
 * object is gone.
 */
#include "support/worker_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace nx {

struct WorkerPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool started = false;
  bool stopping = false;
};

namespace {

void work(const std::shared_ptr<WorkerPool::State>& state) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(state->mutex);
      state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
      if (state->stopping) return;
      task = std::move(state->tasks.front());
      state->tasks.pop_front();
    }
    // Runs with the mutex released, so other workers can take tasks and a task may itself submit.
    task();
  }
}

}  // namespace

WorkerPool::WorkerPool() : state_(std::make_shared<State>()) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->tasks.clear();
  }
  state_->wake.notify_all();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->started) {
      state_->started = true;
      // The library may report 0 when the number is unknown; one thread is started then.
      const unsigned count = std::max(1u, std::thread::hardware_concurrency());
      for (unsigned i = 0; i < count; ++i) std::thread([s = state_] { work(s); }).detach();
    }
    state_->tasks.push_back(std::move(task));
  }
  state_->wake.notify_one();
}

}  // namespace nx
