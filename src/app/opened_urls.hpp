// The start-up file list: the arguments the page may open, kept until the page first reads them.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace nx {

// Drops arguments that start with "--"; an argument that is not UTF-8 text is an error.
Result<std::vector<std::string>> keep_startup_arguments(const std::vector<std::string>& args_after_program);

class OpenedUrls {
 public:
  // Stores the list once; later calls change nothing.
  void store(std::vector<std::string> urls);
  // The stored list, emptied by the read.
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::optional<std::vector<std::string>> urls_;
};

}  // namespace nx
