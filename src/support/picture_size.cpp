/*
 * Picks a format by the first bytes of the data and hands over to that format's reader, which
 * takes the dimensions from fixed header positions or walks the blocks up to the first frame. The
 * readers pull their bytes through one buffered source, which hides whether the data is in memory
 * or in a file. No pixels are decoded, and the size limit is a separate test on the result.
 */
#include "support/picture_size.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "support/unique_fd.hpp"

namespace nx {
namespace {

// Reads through one block at a time: a JPEG's segment walk asks for a few bytes at many places.
class Source {
 public:
  // Keeps a reference to `read`, which must outlive this object.
  explicit Source(const ReadAt& read) : read_(read), block_(kBlock) {}

  // Copies `out.size()` bytes at `offset`; false when the data ends first.
  bool get(std::uint64_t offset, std::span<std::uint8_t> out) {
    for (std::size_t done = 0; done < out.size();) {
      const std::uint64_t at = offset + done;
      // The block is refilled from the wanted position when that lies outside it, so a request may
      // span several blocks. A short read is no failure; only a read of zero bytes is, and `out`
      // may then be partly filled.
      if (at < start_ || at >= start_ + filled_) {
        start_ = at;
        filled_ = read_(at, block_);
        if (filled_ == 0) return false;
      }
      const auto from = static_cast<std::size_t>(at - start_);
      const std::size_t n = std::min(out.size() - done, filled_ - from);
      std::memcpy(out.data() + done, block_.data() + from, n);
      done += n;
    }
    return true;
  }

  std::optional<std::uint8_t> byte(std::uint64_t offset) {
    std::uint8_t b = 0;
    if (!get(offset, {&b, 1})) return std::nullopt;
    return b;
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  const ReadAt& read_;
  std::vector<std::uint8_t> block_;
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
};

template <std::size_t N>
using Bytes = std::array<std::uint8_t, N>;

// n may be at most 8, or the leading bytes are shifted out.
std::uint64_t big_endian(const std::uint8_t* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

std::uint64_t little_endian(const std::uint8_t* p, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view text) {
  return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin(),
                                                   [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

std::optional<PictureSize> png_size(Source& in) {
  Bytes<24> h{};
  // The signature takes 8 bytes and the chunk length 4, so the chunk type is at 12, the width at
  // 16 and the height at 20.
  if (!in.get(0, h) || !starts_with(std::span(h).subspan(12), "IHDR")) return std::nullopt;
  return PictureSize{big_endian(&h[16], 4), big_endian(&h[20], 4)};
}

bool is_frame_marker(std::uint8_t m) {
  // The three values left out lie in the same range but mark Huffman tables, a reserved extension
  // and arithmetic coding conditions.
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Walks the segments to the frame header, skipping stray bytes and fill bytes between markers
// as the decoder does, so that neither can hide the frame from this walk.
std::optional<PictureSize> jpeg_size(Source& in) {
  // Starts behind the two-byte start marker that the caller has matched.
  std::uint64_t at = 2;
  for (;;) {
    std::optional<std::uint8_t> b;
    while ((b = in.byte(at++)) && *b != 0xFF) {
    }
    while ((b = in.byte(at++)) && *b == 0xFF) {
    }
    if (!b) return std::nullopt;
    const std::uint8_t marker = *b;
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length follows
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the data
    Bytes<7> s{};
    if (!in.get(at, std::span(s).first(2))) return std::nullopt;
    const std::uint64_t length = big_endian(s.data(), 2);
    // The length counts its own two bytes, so a smaller one is malformed.
    if (length < 2) return std::nullopt;
    if (is_frame_marker(marker)) {
      if (!in.get(at, s)) return std::nullopt;
      // After the length come one byte of sample precision, the height and then the width, hence
      // the swapped order.
      return PictureSize{big_endian(&s[5], 2), big_endian(&s[3], 2)};
    }
    // `at` is still on the length field: with the field at 4 and a length of 16, the next marker
    // is looked for at 20.
    at += length;
  }
}

// The first frame may be larger than the logical screen, and the decoder then enlarges the
// picture to hold it.
std::optional<PictureSize> gif_size(Source& in) {
  Bytes<13> h{};
  if (!in.get(0, h)) return std::nullopt;
  PictureSize size{little_endian(&h[6], 2), little_endian(&h[8], 2)};
  std::uint64_t at = 13;
  // The global colour table has 3 * 2^(n+1) bytes, with n in the low three bits: n = 7 gives 768,
  // so the blocks start at 781.
  if (h[10] & 0x80) at += 3u << ((h[10] & 7) + 1);
  for (;;) {
    const auto block = in.byte(at++);
    if (block == 0x21) {
      ++at;  // the extension's label
      // Data sub-blocks follow, each a length byte and that many bytes, up to a length of zero.
      std::optional<std::uint8_t> n;
      while ((n = in.byte(at++)) && *n != 0) at += *n;
      if (!n) return size;
      continue;
    }
    Bytes<8> d{};
    // Without a readable image descriptor the logical screen from the header is the answer.
    if (block != 0x2C || !in.get(at, d)) return size;
    // The descriptor holds left, top, width and height. A frame 20 wide at left 5 on a screen 10
    // wide gives 25.
    size.width = std::max(size.width, little_endian(&d[0], 2) + little_endian(&d[4], 2));
    size.height = std::max(size.height, little_endian(&d[2], 2) + little_endian(&d[6], 2));
    return size;
  }
}

std::optional<PictureSize> webp_size(Source& in) {
  Bytes<30> h{};
  if (!in.get(0, h) || !starts_with(std::span(h).subspan(8), "WEBP")) return std::nullopt;
  const std::span<const std::uint8_t> chunk = std::span(h).subspan(12);
  // The first chunk's data, behind its four-byte name and four-byte length.
  const std::uint8_t* d = &h[20];
  if (starts_with(chunk, "VP8 ")) {
    if (d[3] != 0x9D || d[4] != 0x01 || d[5] != 0x2A) return std::nullopt;
    // The top two bits of each field are a scaling hint, not part of the size.
    return PictureSize{little_endian(&d[6], 2) & 0x3FFF, little_endian(&d[8], 2) & 0x3FFF};
  }
  if (starts_with(chunk, "VP8L")) {
    if (d[0] != 0x2F) return std::nullopt;
    // Two 14-bit fields, width first, each stored as the size minus one.
    const std::uint64_t bits = little_endian(&d[1], 4);
    return PictureSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (starts_with(chunk, "VP8X")) return PictureSize{little_endian(&d[4], 3) + 1, little_endian(&d[7], 3) + 1};
  return std::nullopt;
}

}  // namespace

std::optional<PictureSize> read_picture_size(const ReadAt& read) {
  Source in(read);
  Bytes<12> h{};
  // Read directly because Source::get fails on data shorter than 12 bytes; only the n bytes
  // received are compared.
  const std::size_t n = read(0, h);
  const auto head = std::span<const std::uint8_t>(h).first(n);
  if (starts_with(head, "\x89PNG\r\n\x1A\n")) return png_size(in);
  if (starts_with(head, "\xFF\xD8")) return jpeg_size(in);
  if (starts_with(head, "GIF87a") || starts_with(head, "GIF89a")) return gif_size(in);
  if (starts_with(head, "RIFF")) return webp_size(in);
  return std::nullopt;
}

std::optional<PictureSize> picture_size_of_bytes(std::string_view bytes) {
  return read_picture_size([bytes](std::uint64_t offset, std::span<std::uint8_t> out) -> std::size_t {
    if (offset >= bytes.size()) return 0;
    const auto n = std::min<std::size_t>(out.size(), bytes.size() - offset);
    std::memcpy(out.data(), bytes.data() + offset, n);
    return n;
  });
}

std::optional<PictureSize> picture_size_of_file(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) return std::nullopt;
  return read_picture_size([&fd](std::uint64_t offset, std::span<std::uint8_t> out) -> std::size_t {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t got = ::pread(fd.get(), out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      // An interrupted read is tried again; other errors count as the end of the data.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  });
}

// With a width of 16384, a height of 3051 passes (49,987,584 pixels) and 3052 does not
// (50,003,968).
bool is_too_large_to_show(PictureSize size) {
  if (size.width > kMaxPictureSide || size.height > kMaxPictureSide) return true;
  return size.width * size.height > kMaxPicturePixels;  // both at most 2^14 here: no overflow
}

}  // namespace nx
