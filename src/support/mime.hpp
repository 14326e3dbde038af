// Content types by file extension, for every scheme the host answers.
#pragma once

#include <string_view>

namespace nx {

// "application/octet-stream" when the extension is unknown.
std::string_view content_type_for_path(std::string_view path);

}  // namespace nx
