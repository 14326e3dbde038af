// The width and height of a picture, read from its header alone (PNG, JPEG, GIF, WebP: VP8,
// VP8L, VP8X), and the limit above which a picture is not shown: the engine decodes a picture
// whole, at four bytes a pixel, so a small file of 20,000 x 20,000 pixels would take gigabytes.
// Anything else, or a header cut short, has no size here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nx {

struct PictureSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  bool operator==(const PictureSize&) const = default;
};

inline constexpr std::uint64_t kMaxPictureSide = 16384;
inline constexpr std::uint64_t kMaxPicturePixels = 50'000'000;  // a 24-megapixel photo passes

// Fills `out` from `offset` on and answers how many bytes it gave (fewer at the end of the data).
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> out)>;

std::optional<PictureSize> read_picture_size(const ReadAt& read);
std::optional<PictureSize> picture_size_of_bytes(std::string_view bytes);
// Also no size when the file cannot be opened.
std::optional<PictureSize> picture_size_of_file(const std::string& path);

bool is_too_large_to_show(PictureSize size);

}  // namespace nx
