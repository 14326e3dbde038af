// The one way work reaches the main loop from any thread. Once the loop has ended nothing more
// is posted, so a task that finishes late never reaches a window system that is gone.
#pragma once

#include <functional>
#include <mutex>

#include "platform/platform.hpp"

namespace nx {

class MainLoopPost {
 public:
  void open(platform::WindowSystem* windows) {
    std::lock_guard lock(mutex_);
    windows_ = windows;
  }
  void close() {
    std::lock_guard lock(mutex_);
    windows_ = nullptr;
  }
  void operator()(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (windows_) windows_->post_to_main(std::move(work));
  }

 private:
  std::mutex mutex_;
  platform::WindowSystem* windows_ = nullptr;
};

}  // namespace nx
