/*
 * Answers page requests from the built-in files: the path is percent-decoded, looked up in files_
 * and returned with a content type derived from the decoded name.
 */
#include "services/page_file_server.hpp"

#include "support/mime.hpp"
#include "support/percent.hpp"

namespace nx {

platform::Response PageFileServer::answer(std::string_view request_path) const {
  platform::Response response;
  response.headers = {{"Cache-Control", "no-cache"}, {"X-Content-Type-Options", "nosniff"}};
  const auto key = percent_decode(request_path);
  // A path that cannot be decoded becomes a failed read, so it gets the same 404 as an unknown
  // file.
  auto bytes = key ? files_.read(*key) : Result<std::string>(fail(key.error()));
  if (!bytes) {
    response.status = 404;
    response.content_type = "text/plain; charset=utf-8";
    response.body = "Not found";
    return response;
  }
  response.content_type = content_type_for_path(*key);
  response.body = std::move(*bytes);
  return response;
}

void PageFileServer::serve(std::unique_ptr<platform::SchemeRequest> request) const {
  request->respond(answer(request->path()));
}

}  // namespace nx
