// The open windows by label; the loop ends when the last one closes. Main thread only.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace nx {

class WindowRegistry {
 public:
  explicit WindowRegistry(std::function<void()> on_empty) : on_empty_(std::move(on_empty)) {}

  void add(const std::string& label) { labels_.insert(label); }
  bool contains(const std::string& label) const { return labels_.contains(label); }
  std::vector<std::string> labels() const { return {labels_.begin(), labels_.end()}; }
  void remove(const std::string& label) {
    if (labels_.erase(label) > 0 && labels_.empty()) on_empty_();
  }

 private:
  std::set<std::string> labels_;
  std::function<void()> on_empty_;
};

}  // namespace nx
