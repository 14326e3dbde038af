// Brotli decoding of the built-in page files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "support/result.hpp"

namespace nx {

Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed, std::size_t expected_size);

}  // namespace nx
