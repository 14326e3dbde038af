/*
 * Decompresses a whole Brotli stream in one call into a buffer of the size the caller expects.
 */
#include "support/brotli.hpp"

#include <brotli/decode.h>

namespace nx {

Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed, std::size_t expected_size) {
  std::string out(expected_size, '\0');
  // Passed in as the buffer's capacity and overwritten with the number of bytes decoded, so a
  // valid but shorter stream fails too.
  std::size_t decoded_size = expected_size;
  const auto status = BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded_size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != expected_size) {
    return fail("the built-in page file is damaged and cannot be decompressed");
  }
  return out;
}

}  // namespace nx
