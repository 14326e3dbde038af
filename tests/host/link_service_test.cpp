// Which addresses the link service hands to the desktop: web, mail and phone links only, of any
// length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/link_service.hpp"

namespace nx {
namespace {

TEST(OpenableLink, WebMailAndPhoneLinksOnly) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://noggintrix.app/", true}, {"http://a/", true}, {"https://a.", true}, {"mailto:a@b", true},
      {"tel:12", true}, {"https://_x", true},
      {"https://a", false},        // nothing after the first character of the host
      {"https://a\nb", false},     // a line break right after it
      {"https://ab\n", true},
      {"https://-a/", false}, {"https:///x", false}, {"HTTPS://a/", false}, {"ftp://a/b", false},
      {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"mailto:", false}, {"tel:+123", false},
      {" https://a/", false}, {"", false}, {"https://\xc3\xa9x", false},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(is_openable_link(url), expected) << url;
}

TEST(OpenableLink, AVeryLongLinkIsJudgedWithoutExhaustingTheStack) {
  EXPECT_TRUE(is_openable_link("https://noggintrix.app/" + std::string(4 << 20, 'a')));
  EXPECT_FALSE(is_openable_link("ftp://noggintrix.app/" + std::string(4 << 20, 'a')));
}

}  // namespace
}  // namespace nx
