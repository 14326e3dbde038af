// The transfer of one verified pack download: the request, the checks of the answer, the body
// streamed into a staging file while it is hashed, and the rename of the verified file.
#pragma once

#include <optional>
#include <string>

#include "support/result.hpp"

namespace nx {
struct CurlLibrary;
}

namespace nx::pack_download {

struct Request {
  std::string pack_id;   // already checked by is_valid_pack_id
  std::string base_url;  // server_base_url of this call
  // The app-local-data folder; asked for only once the service has answered.
  std::optional<std::string> data_dir;
};

// The full path of the verified package, or one of the fixed failure sentences. Blocks until
// the transfer ends; it has no time limit of its own.
Result<std::string> download(const Request& request);
// The same with the given libcurl; null answers the sentence of a library that cannot be loaded.
Result<std::string> download(const Request& request, const CurlLibrary* curl);

}  // namespace nx::pack_download
