// Serves pictures and clips of stored packs on nxfile://localhost/<percent-encoded absolute
// path>: only to views that show an app page, only files of a stored pack that stay inside
// that pack's folder and the app-local-data folder (after resolving the real path, links
// included), only the media types the page shows, streamed from disk.
#pragma once

#include <memory>

#include "platform/platform.hpp"
#include "services/file_scope.hpp"

namespace nx {

class LocalFileServer {
 public:
  explicit LocalFileServer(const FileScope& scope) : scope_(scope) {}
  void serve(std::unique_ptr<platform::SchemeRequest> request) const;

  struct Decision {
    std::string real_path;     // empty when refused
    std::string content_type;
    std::string refusal;
  };
  Decision decide(std::string_view request_path) const;

 private:
  const FileScope& scope_;
};

}  // namespace nx
