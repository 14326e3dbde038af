// libcurl loaded at the first download: a library that is missing or is not libcurl is refused
// whole, and the download then answers its sentence instead of crashing.
#include <gtest/gtest.h>

#include "commands/pack_download.hpp"
#include "commands/pack_download_rules.hpp"
#include "support/curl_library.hpp"

namespace nx {
namespace {

TEST(CurlLibrary, LoadsOnlyALibraryWithEveryFunction) {
  const struct {
    const char* file_name;
    bool loads;
  } cases[] = {
      {"libcurl.so.4", true},
      {"libnx-no-such-library.so.1", false},
      {"libz.so.1", false},  // a library, but not libcurl
  };
  for (const auto& c : cases) EXPECT_EQ(CurlLibrary::load(c.file_name).has_value(), c.loads) << c.file_name;
  EXPECT_NE(curl_library(), nullptr);
}

TEST(CurlLibrary, ADownloadWithoutItAnswersItsSentence) {
  const auto answer = pack_download::download({.pack_id = "world-capitals", .base_url = "https://127.0.0.1:9", .data_dir = "/nonexistent"}, nullptr);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), pack_download::text::kNoHttpLibrary);
}

}  // namespace
}  // namespace nx
