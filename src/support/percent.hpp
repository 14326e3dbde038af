// Percent-encoding of URL components (RFC 3986), for operation names and file URLs.
#pragma once

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace nx {

// Encodes every byte except unreserved characters, so a whole path becomes one component.
std::string percent_encode_component(std::string_view bytes);
Result<std::string> percent_decode(std::string_view text);

}  // namespace nx
