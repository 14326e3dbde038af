// UTF-8 checks: start-up arguments must be text, and paths shown to the page must be valid text.
#pragma once

#include <string>
#include <string_view>

namespace nx {

bool is_valid_utf8(std::string_view bytes);
// Every invalid sequence becomes U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace nx
