// open_noggintrix_url over the page-call road: which links reach the desktop's opener, and in
// what form. "{d}" in a case stands for the build's web domain.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "app/identity.hpp"
#include "app/opened_urls.hpp"
#include "bridge/call_router.hpp"

namespace nx {
namespace {

constexpr std::string_view kRefused = "Only secure Noggintrix links can be opened.";
constexpr std::string_view kNotOpened = "The Noggintrix download page could not be opened.";

// "{d}" becomes the web domain, "{D}" the same in upper case.
std::string with_domain(std::string text) {
  std::string upper(identity::kWebDomain);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& [mark, domain] : {std::pair<std::string, std::string>{"{d}", std::string(identity::kWebDomain)},
                                     std::pair<std::string, std::string>{"{D}", upper}}) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + domain.size())) {
      text.replace(at, mark.size(), domain);
    }
  }
  return text;
}

class OpenNoggintrixUrl : public ::testing::Test {
 protected:
  OpenedUrls opened;
  std::vector<std::string> handed;        // what the desktop's opener received
  std::optional<std::string> opener_fault;  // the opener's failure, when set
  CommandEnv commands{opened, [](const char*) -> std::optional<std::string> { return std::nullopt; },
                      [this](std::string_view url) -> Result<void> {
                        handed.emplace_back(url);
                        if (opener_fault) return fail(*opener_fault);
                        return {};
                      }};
  DispatchEnv dispatch{commands, [](std::function<void()> task) { task(); }, [](std::function<void()> work) { work(); }};
  RouterEnv router{"key", dispatch, {}};

  Reply call(nlohmann::json args) {
    std::vector<Reply> replies;
    PageCall c{.operation = "open_noggintrix_url", .args = std::move(args), .body = {}, .callback_id = "1",
               .error_id = "2", .call_key = "key"};
    route_page_call(router, c, {true, "main"}, CallReply([&](Reply r) { replies.push_back(std::move(r)); }));
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Reply::error("no answer") : replies.front();
  }
};

std::string error_text(const Reply& r) { return nlohmann::json::parse(r.body).get<std::string>(); }

TEST_F(OpenNoggintrixUrl, AcceptedLinksReachTheOpenerSerialised) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://{d}", "https://{d}/"},
      {"https://{d}/", "https://{d}/"},
      {"https://downloads.{d}:8443/releases/1.2.0/?os=linux#notes", "https://downloads.{d}:8443/releases/1.2.0/?os=linux#notes"},
      {"https://a.b-c.{d}/x", "https://a.b-c.{d}/x"},
      {"HTTPS://WWW.{D}/Download", "https://www.{d}/Download"},
      {"https://{d}:443/a", "https://{d}/a"},
      {"https://{d}:0443/", "https://{d}/"},
      {"https://{d}:/", "https://{d}/"},
      // C0 controls and spaces trimmed at both ends; tab, CR and LF removed everywhere.
      {" \x01\x1f https://{d}/a b \x7f", "https://{d}/a%20b%20%7F"},
      {"https://w\tw\nw.{d}/r\re\tl", "https://www.{d}/rel"},
      // A backslash reads as a slash, any run of them after the scheme too.
      {"https:\\\\{d}\\a\\b", "https://{d}/a/b"},
      {"https:{d}", "https://{d}/"},
      {"https:////{d}", "https://{d}/"},
      {"https://{d}\\@evil.example/", "https://{d}/@evil.example/"},
      // Dot segments, also percent-encoded, are resolved; they never climb above the root.
      {"https://{d}/a/./b/../c", "https://{d}/a/c"},
      {"https://{d}/a/%2e%2E/%2E/b", "https://{d}/b"},
      {"https://{d}/../../x", "https://{d}/x"},
      {"https://{d}/a/..", "https://{d}/"},
      // Percent-encoding as the standard does it for each part.
      {"https://{d}/\"<>`{}^|", "https://{d}/%22%3C%3E%60%7B%7D%5E|"},
      {"https://{d}/caf\xc3\xa9?q=\xc3\xa9\"'<>#f\xc3\xa9 `<'", "https://{d}/caf%C3%A9?q=%C3%A9%22%27%3C%3E#f%C3%A9%20%60%3C'"},
      {"https://{d}/%zz%41?%", "https://{d}/%zz%41?%"},
      {"https://{d}?", "https://{d}/?"},
      {"https://{d}#", "https://{d}/#"},
      {"https://{d}?a#b?c#d", "https://{d}/?a#b?c#d"},
      // The host is percent-decoded before it is read.
      {"https://%77ww.{d}/", "https://www.{d}/"},
      {"https://evil.example%2e{d}/", "https://evil.example.{d}/"},
  };
  for (const auto& [input, expected] : cases) {
    handed.clear();
    const Reply r = call({{"url", with_domain(input)}});
    EXPECT_TRUE(r.ok) << input << ": " << r.body;
    EXPECT_EQ(r.body, "null") << input;
    ASSERT_EQ(handed.size(), 1u) << input;
    EXPECT_EQ(handed.front(), with_domain(expected)) << input;
  }
}

TEST_F(OpenNoggintrixUrl, OtherLinksAreRefusedAndNothingIsOpened) {
  const std::vector<std::string> cases = {
      // not https
      "http://{d}/", "ftp://{d}/", "file:///etc/passwd", "javascript:alert(1)//https://{d}/",
      "https//{d}/", "xhttps://{d}/", "ht tps://{d}/",
      // no host, or not a URL at all
      "https://", "https:///", "https://:443/", "https://?{d}", "", "   ", "not a url", "{d}/download", "/{d}",
      // hosts that merely look like the domain
      "https://{d}.evil.example/", "https://xx{d}/", "https://x-{d}/", "https://{d}./", "https://www.{d}./",
      "https://evil.example/{d}", "https://evil.example?{d}", "https://evil.example#.{d}",
      "https://evil.example\\@{d}/", "https://evil.example%2f.{d}/",
      "https://a..{d}/", "https://.{d}/", "https://-a.{d}/", "https://a-.{d}/", "https://a_b.{d}/",
      // user information, whole or in part
      "https://user@{d}/", "https://user:pass@{d}/", "https://@{d}/", "https://{d}@evil.example/",
      "https://{d}:443@evil.example/", "https://{d}%40evil.example/",
      // non-ASCII and IDNA hosts, also percent-encoded
      "https://\xd0\xb0.{d}/", "https://w\xef\xbd\x97w.{d}/", "https://%C3%A9.{d}/", "https://xn--80a.{d}/",
      "https://{d}\xe3\x80\x82" "evil.example/",
      // addresses and ports
      "https://127.0.0.1/", "https://[::1]/", "https://{d}.0x7f/", "https://{d}.1/",
      "https://{d}:65536/", "https://{d}:99999999999999999999/", "https://{d}:8a/", "https://{d}:1:2/",
      "https://{d}:-1/",
      // text that is not UTF-8
      "https://{d}/\xff",
  };
  for (const auto& input : cases) {
    handed.clear();
    const Reply r = call({{"url", with_domain(input)}});
    EXPECT_FALSE(r.ok) << input;
    EXPECT_EQ(error_text(r), kRefused) << input;
    EXPECT_TRUE(handed.empty()) << input << " reached the opener as " << (handed.empty() ? "" : handed.front());
  }
}

TEST_F(OpenNoggintrixUrl, AVeryLongLinkIsOpenedWhole) {
  const std::string url = with_domain("https://{d}/") + std::string(4 << 20, 'a') + "?" + std::string(1 << 20, 'q');
  const Reply r = call({{"url", url}});
  EXPECT_TRUE(r.ok);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed.front(), url);
}

TEST_F(OpenNoggintrixUrl, OpenerFailureIsReportedWithItsOwnText) {
  opener_fault = "Operation not supported";
  const Reply r = call({{"url", with_domain("https://{d}/download")}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(error_text(r), kNotOpened);
  EXPECT_EQ(handed, std::vector<std::string>{with_domain("https://{d}/download")});
}

TEST_F(OpenNoggintrixUrl, WithoutAnOpenerNothingOpens) {
  commands.open_link = nullptr;
  const Reply r = call({{"url", with_domain("https://{d}/")}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(error_text(r), kNotOpened);
}

TEST_F(OpenNoggintrixUrl, MissingOrMistypedArgumentIsRejectedByTheDispatcher) {
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {nlohmann::json::object(),
       "invalid args `url` for command `open_noggintrix_url`: command open_noggintrix_url missing required key url"},
      {{{"URL", "https://x/"}},
       "invalid args `url` for command `open_noggintrix_url`: command open_noggintrix_url missing required key url"},
      {{{"url", 5}},
       "invalid args `url` for command `open_noggintrix_url`: [json.exception.type_error.302] type must be string, but is number"},
      {{{"url", nullptr}},
       "invalid args `url` for command `open_noggintrix_url`: [json.exception.type_error.302] type must be string, but is null"},
  };
  for (const auto& [args, expected] : cases) {
    const Reply r = call(args);
    EXPECT_FALSE(r.ok) << args.dump();
    EXPECT_EQ(error_text(r), expected);
  }
  EXPECT_TRUE(handed.empty());
}

}  // namespace
}  // namespace nx
