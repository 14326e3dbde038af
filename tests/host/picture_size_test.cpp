// Picture sizes read from headers alone, for every format the engine shows and for headers cut
// short or odd; the limit; and the local-file scheme refusing a picture too large to decode.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "services/file_scope.hpp"
#include "services/local_file_server.hpp"
#include "support/percent.hpp"
#include "support/picture_size.hpp"

namespace nx {
namespace {

// Builds small picture headers in memory and feeds them to the size reader, to the size limit and
// to the local file server's decision. be and le turn numbers into bytes of either order, and the
// builders for each format stack on them: PNG and JPEG take be, GIF and WebP take le. The pixel
// data is left out, so a picture of 20000 x 20000 costs a few dozen bytes. The last test writes
// the same headers to disk, because the server decides by path and not by bytes.
std::string be(std::uint64_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Lowest byte first, so le(300, 2) gives 2C 01. Bytes of v above the n lowest are dropped.
std::string le(std::uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Width sits at bytes 16 to 19 and height at 20 to 23, which is why a cut at 22 leaves half a
// height and a cut at 20 leaves none. The checksum is written as zero, so the cases pass only with
// a reader that does not check it.
std::string png(std::uint64_t w, std::uint64_t h, const std::string& first_chunk = "IHDR") {
  return std::string("\x89PNG\r\n\x1A\n", 8) + be(13, 4) + first_chunk + be(w, 4) + be(h, 4) + std::string("\x08\x02\0\0\0", 5) +
         be(0, 4);
}

// A JPEG segment's length counts its own two bytes but not the marker, hence the + 2.
std::string segment(std::uint8_t marker, const std::string& body) {
  return std::string("\xFF") + static_cast<char>(marker) + be(body.size() + 2, 2) + body;
}

// A JPEG frame stores the height before the width, the reverse of the parameters here. Three
// components follow, whose bytes do not affect the size.
std::string frame(std::uint8_t marker, std::uint64_t w, std::uint64_t h) {
  return segment(marker, "\x08" + be(h, 2) + be(w, 2) + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10));
}

const std::string kSoi = "\xFF\xD8";
// The explicit length keeps the zero bytes inside the literal; without it the string would end at
// the first one.
const std::string kJfif = segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
const std::string kScan = segment(0xDA, std::string("\x01\x01\0\0\x3F\0", 6));

// The screen header is 13 bytes: version at 0, width at 6, height at 8, flags at 10. The flags are
// zero, meaning no global colour table, so rest starts right after at 13.
std::string gif(const std::string& version, std::uint64_t w, std::uint64_t h, const std::string& rest = "") {
  return version + le(w, 2) + le(h, 2) + std::string("\0\0\0", 3) + rest;
}

// The outer length covers the WEBP tag (4), the chunk's name and length (8) and the data.
std::string riff(const std::string& chunk, const std::string& data) {
  return "RIFF" + le(4 + 8 + data.size(), 4) + "WEBP" + chunk + le(data.size(), 4) + data;
}

TEST(PictureSize, ReadFromTheHeaderAlone) {
  // A global colour table of 4 entries, a comment extension, then a frame at 10,20 of 300 x 40.
  const std::string gif_blocks = std::string("\x21\xFE\x03" "abc" "\x00", 7) + "\x2C" + le(10, 2) + le(20, 2) + le(300, 2) +
                                 le(40, 2) + std::string("\0", 1);
  std::string gif_with_table = gif("GIF89a", 100, 100, gif_blocks);
  // Byte 10 holds the flags: the top bit of 0x81 announces a table, and its low three bits, 1,
  // give 2^(1+1) = 4 entries. At 3 bytes each that is the 12 bytes inserted at 13, which a reader
  // must skip to find the frame.
  gif_with_table[10] = static_cast<char>(0x81);
  gif_with_table.insert(13, std::string(12, '\x11'));
  // 65533 + 2 = 65535, the largest length a segment's two bytes can state.
  const std::string big_exif = segment(0xE1, std::string(65533, 'x'));  // three of them outgrow the reader's block
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<PictureSize> size;
  };
  // Some expected sizes are derived. The GIF frame ends at 10 + 300 = 310, beyond the screen's
  // 100, but at 20 + 40 = 60 downwards, so the height stays 100. Lossy WebP keeps the size in the
  // low 14 bits, so 0xC000 | 640 is still 640. Lossless and extended WebP store each side less
  // one: 16383 means 16384 and 19999 means 20000. The JPEG cut at 26 has 2 + 18 bytes before its
  // frame and ends inside the height.
  const std::vector<Case> cases = {
      {"PNG", png(20000, 20000), PictureSize{20000, 20000}},
      {"PNG cut inside its header", png(20000, 20000).substr(0, 22), std::nullopt},
      {"PNG whose first chunk is not its header", png(20000, 20000, "tEXt"), std::nullopt},
      {"JPEG after its application segments", kSoi + kJfif + frame(0xC0, 6000, 4000) + kScan, PictureSize{6000, 4000}},
      {"progressive JPEG", kSoi + kJfif + frame(0xC2, 20000, 15000) + kScan, PictureSize{20000, 15000}},
      {"JPEG frame behind large segments", kSoi + big_exif + big_exif + big_exif + frame(0xC0, 7, 9), PictureSize{7, 9}},
      {"JPEG with fill bytes, a stuffed zero and stray bytes before markers",
       kSoi + "\xFF\xFF" + kJfif + "junk\xFF" + std::string("\0", 1) + "\xFF\xFF" + frame(0xC1, 300, 200), PictureSize{300, 200}},
      {"JPEG tables and restart markers are no frame", kSoi + segment(0xC4, "tables") + "\xFF\xD0" + segment(0xCC, "ac") + frame(0xC0, 5, 6),
       PictureSize{5, 6}},
      {"JPEG whose image data comes before any frame", kSoi + kJfif + kScan + frame(0xC0, 20000, 20000), std::nullopt},
      {"JPEG with a segment length below its own two bytes", kSoi + "\xFF\xE0" + be(1, 2) + frame(0xC0, 5, 6), std::nullopt},
      {"JPEG cut inside its frame header", (kSoi + kJfif + frame(0xC0, 6000, 4000)).substr(0, 26), std::nullopt},
      {"JPEG with no frame at all", kSoi + kJfif, std::nullopt},
      {"GIF89a", gif("GIF89a", 320, 240), PictureSize{320, 240}},
      {"GIF87a", gif("GIF87a", 1, 2), PictureSize{1, 2}},
      {"GIF whose first frame reaches beyond its screen", gif_with_table, PictureSize{310, 100}},
      {"GIF frame that enlarges its screen both ways", gif("GIF89a", 0, 0, "\x2C" + le(0, 4) + le(20000, 2) + le(20000, 2)),
       PictureSize{20000, 20000}},
      {"GIF cut inside an extension keeps its screen", gif("GIF89a", 50, 60, "\x21\xF9\x04"), PictureSize{50, 60}},
      {"GIF cut inside its screen", gif("GIF89a", 50, 60).substr(0, 9), std::nullopt},
      {"WebP lossy (scale bits ignored)", riff("VP8 ", std::string("\0\0\0\x9D\x01\x2A", 6) + le(0xC000 | 640, 2) + le(480, 2)),
       PictureSize{640, 480}},
      {"WebP lossy with a wrong start code", riff("VP8 ", std::string("\0\0\0\x9D\x01\x2B", 6) + le(640, 2) + le(480, 2)), std::nullopt},
      {"WebP lossless", riff("VP8L", "\x2F" + le((16383u) | (9999u << 14), 4) + std::string(5, '\0')), PictureSize{16384, 10000}},
      {"WebP lossless without its signature", riff("VP8L", "\x2E" + le(0, 4) + std::string(5, '\0')), std::nullopt},
      {"WebP extended", riff("VP8X", std::string(4, '\0') + le(19999, 3) + le(19999, 3)), PictureSize{20000, 20000}},
      {"WebP extended cut short", riff("VP8X", std::string(4, '\0') + le(19999, 3)), std::nullopt},
      {"WebP with an unknown first chunk", riff("ICCP", std::string(10, '\0')), std::nullopt},
      {"RIFF that is not WebP", "RIFF" + le(30, 4) + "WAVEfmt " + std::string(18, '\0'), std::nullopt},
      {"text", "just some text, not a picture", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(picture_size_of_bytes(c.bytes), c.size);
  }
}

TEST(PictureSize, TooLargeAboveFiftyMillionPixelsOrSixteenThousandOnASide) {
  // Either limit refuses by itself, and a value exactly on the limit passes. The 0xFFFFFFFF pair
  // guards the multiplication: in 32 bits its product would wrap round to 1 and look tiny.
  const std::vector<std::pair<PictureSize, bool>> cases = {
      {{6000, 4000}, false},     // a 24-megapixel photo
      {{16384, 3051}, false},    // 49,987,584 pixels, the longest side allowed
      {{10000, 5000}, false},    // exactly 50 million
      {{7072, 7072}, true},      // 50,013,184
      {{16385, 1}, true},
      {{1, 16385}, true},
      {{20000, 20000}, true},
      {{0xFFFFFFFF, 0xFFFFFFFF}, true},
      {{0, 0}, false},
  };
  for (const auto& [size, refused] : cases) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    EXPECT_EQ(is_too_large_to_show(size), refused);
  }
}

TEST(PictureSize, TheLocalFileSchemeRefusesAPictureTooLargeToDecode) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("nx-picture-size-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path media = root / "quizzes" / "pack" / "media";  // only a pack's own files are served
  fs::create_directories(media);
  // The temporary stream closes at the end of its statement, so the bytes are on disk before the
  // request path is returned.
  const auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(media / name, std::ios::binary) << bytes;
    return "/" + percent_encode_component((media / name).string());
  };
  const FileScope scope(root.string());
  const LocalFileServer server(scope);
  struct Case {
    std::string request;
    bool served;
  };
  // The files are written while this table is built, before the first decision. The wide WebP
  // stores 16384 and 0, that is 16385 x 1: one over the side limit with hardly any pixels.
  const std::vector<Case> cases = {
      {put("bomb.png", png(20000, 20000)), false},
      {put("named-as-a-clip.mp3", png(20000, 20000)), false},  // the engine would still decode it in a picture
      {put("wide.webp", riff("VP8X", std::string(4, '\0') + le(16384, 3) + le(0, 3))), false},
      {put("photo.jpg", kSoi + kJfif + frame(0xC0, 6000, 4000) + kScan), true},
      {put("small.png", png(40, 30)), true},
      {put("cut-short.png", png(20000, 20000).substr(0, 20)), true},  // no size: served as before
      {put("clip.wav", "RIFF" + le(36, 4) + "WAVEfmt "), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const auto d = server.decide(c.request);
    EXPECT_EQ(!d.real_path.empty(), c.served);
    // A served file must carry no refusal text, so the two fields may not contradict each other.
    EXPECT_EQ(d.refusal, c.served ? "" : "the picture is too large to show");
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace nx
