// The start-up file list: the arguments the page may open, kept until the page first reads them.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace nx {

// Drops arguments that start with "--"; an argument that is not UTF-8 text is an error. A
// relative path is made absolute against `cwd` (kept as given when `cwd` is empty), so the page
// can open every file it is handed.
Result<std::vector<std::string>> keep_startup_arguments(const std::vector<std::string>& args_after_program,
                                                        const std::string& cwd);

// The local path a kept argument names, for admitting it to the file scope: a "file:" URL's
// path (RFC 8089: no host or "localhost", percent-decoded), an absolute path as it is; nullopt
// for a URL of another host or scheme and anything else that names no local file.
std::optional<std::string> startup_argument_path(std::string_view kept);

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
