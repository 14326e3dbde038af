// Serves the built-in page files on noggintrix://localhost/, decompressed on request.
#pragma once

#include <memory>

#include "platform/platform.hpp"
#include "support/page_files.hpp"

namespace nx {

class PageFileServer {
 public:
  explicit PageFileServer(const PageFiles& files) : files_(files) {}
  void serve(std::unique_ptr<platform::SchemeRequest> request) const;
  // The answer for one request path (percent-encoded, query removed): 200 with the file, or 404.
  platform::Response answer(std::string_view request_path) const;

 private:
  const PageFiles& files_;
};

}  // namespace nx
