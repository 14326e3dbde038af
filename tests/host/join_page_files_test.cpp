// The build's joining of a page's adjacent scripts and sheets into one page file per run.
#include <gtest/gtest.h>

#include <map>

#include "join_page_files.hpp"

namespace nx::tools {
namespace {

const std::map<std::string, std::string, std::less<>> kFiles = {
    {"/a.js", "var a = 1 // no line end"},
    {"/js/b.js", "(function () { b = 2; })()"},
    {"/js/c.js", "c = 3;\n"},
    {"/js/d.js", "d = 4;"},
    {"/js/strict.js", "// a module of its own\n/* still */ 'use strict';\nx = 1;"},
    {"/css/one.css", "body { color: red }"},
    {"/css/two.css", "p { margin: 0 }"},
    {"/css/picture.css", "p { background: URL(x.png) }"},
    {"/css/font.css", "@font-face { src: url(\"../fonts/f.ttf\") }"},
    {"/other/picture.css", "p { background: url(y.png) }"},
    {"/css/imports.css", "@import \"one.css\";"},
    {"/css/charset.css", "@charset \"utf-8\"; p { margin: 0 }"},
    {"/js/label.js", "l = 'Loading\xE2\x80\xA6';"},
    {"/js/spaced.js", "let\xC2\xA0y = '\xC3\xA9';"},
    {"/css/dash.css", "p::after { content: '\xE2\x80\x94' }"},
};

JoinedPage join(std::string_view html, std::string_view page_key = "/page.html") {
  return join_page_files(html, page_key, [](std::string_view key) -> std::optional<std::string> {
    const auto found = kFiles.find(key);
    if (found == kFiles.end()) return std::nullopt;
    return found->second;
  });
}

TEST(JoinPageFiles, EachRunBecomesOneFileInPageOrder) {
  const auto joined = join(
      "<head>\n<link rel=\"stylesheet\" href=\"css/one.css\">\n  <link rel=\"stylesheet\" href=\"css/two.css\">\n</head>\n"
      "<script src=\"a.js\"></script>\n<script src=\"js/b.js\"></script>\n<script src=\"js/c.js\"></script>\n"
      "<script>inline()</script>\n"
      "<script src=\"js/c.js\" defer></script>\n<script src=\"js/d.js\" defer></script>\n");
  EXPECT_EQ(joined.html,
            "<head>\n<link rel=\"stylesheet\" href=\"page.joined-1.css\">\n</head>\n"
            "<script src=\"page.joined-2.js\"></script>\n"
            "<script>inline()</script>\n"
            "<script src=\"page.joined-3.js\" defer></script>\n");
  ASSERT_EQ(joined.files.size(), 3u);
  EXPECT_EQ(joined.files[0].key, "/page.joined-1.css");
  EXPECT_EQ(joined.files[0].text, "/* /css/one.css */\nbody { color: red }\n/* /css/two.css */\np { margin: 0 }\n");
  EXPECT_EQ(joined.files[1].key, "/page.joined-2.js");
  // The line comment and the missing semicolon end inside their own file's text.
  EXPECT_EQ(joined.files[1].text,
            "/* /a.js */\nvar a = 1 // no line end\n;\n/* /js/b.js */\n(function () { b = 2; })()\n;\n"
            "/* /js/c.js */\nc = 3;\n\n;\n");
  EXPECT_EQ(joined.files[2].key, "/page.joined-3.js");
  EXPECT_EQ(joined.files[2].text, "/* /js/c.js */\nc = 3;\n\n;\n/* /js/d.js */\nd = 4;\n;\n");
}

TEST(JoinPageFiles, WhatCannotBeJoinedStaysAndSplitsTheRun) {
  const struct {
    const char* why;
    const char* middle;
  } cases[] = {
      {"an inline script", "<script>x()</script>"},
      {"a deferred script", "<script src=\"js/b.js\" defer></script>"},
      {"another attribute", "<script src=\"js/b.js\" async></script>"},
      {"a script beginning with a directive", "<script src=\"js/strict.js\"></script>"},
      {"a file that is not a page file", "<script src=\"js/missing.js\"></script>"},
      {"an address outside the page's folder", "<script src=\"../a.js\"></script>"},
      {"an address with a scheme", "<script src=\"https://h/a.js\"></script>"},
      {"a sheet between", "<link rel=\"stylesheet\" href=\"css/one.css\">"},
      {"a comment between", "<!-- note -->"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string html = std::string("<script src=\"a.js\"></script>\n") + c.middle + "\n<script src=\"js/c.js\"></script>";
    const auto joined = join(html);
    EXPECT_EQ(joined.html, html);
    EXPECT_TRUE(joined.files.empty());
  }
}

std::string sheet(const char* href) { return std::string("<link rel=\"stylesheet\" href=\"") + href + "\">"; }

TEST(JoinPageFiles, SheetsWithAddressesAreJoinedOnlyInTheirOwnFolder) {
  // Both sheets' addresses are relative to css/: their file goes there and still finds x.png.
  const auto joined = join(sheet("css/one.css") + sheet("css/picture.css") + sheet("styles/../css/two.css") +
                           sheet("css/font.css"));
  EXPECT_EQ(joined.html, sheet("css/page.joined-1.css") + sheet("styles/../css/two.css") + sheet("css/font.css"));
  ASSERT_EQ(joined.files.size(), 1u);
  EXPECT_EQ(joined.files[0].key, "/css/page.joined-1.css");
  EXPECT_EQ(joined.files[0].text, "/* /css/one.css */\nbody { color: red }\n/* /css/picture.css */\np { background: URL(x.png) }\n");

  const auto split = join(sheet("css/picture.css") + sheet("css/font.css") + sheet("other/picture.css") + sheet("css/one.css"));
  EXPECT_EQ(split.html, sheet("css/page.joined-1.css") + sheet("other/page.joined-2.css"));
  ASSERT_EQ(split.files.size(), 2u);
  EXPECT_EQ(split.files[1].text, "/* /other/picture.css */\np { background: url(y.png) }\n/* /css/one.css */\nbody { color: red }\n");
}

TEST(JoinPageFiles, JoinedScriptsAreWrittenInAsciiWhereTheirMeaningStays) {
  const auto joined = join("<script src=\"js/label.js\"></script><script src=\"js/spaced.js\"></script>" +
                           sheet("css/dash.css") + sheet("css/one.css"));
  ASSERT_EQ(joined.files.size(), 2u);
  EXPECT_EQ(joined.files[0].text,
            "/* /js/label.js */\nl = 'Loading\\u2026';\n;\n/* /js/spaced.js */\nlet\xC2\xA0y = '\xC3\xA9';\n;\n");
  EXPECT_EQ(joined.files[1].text, "/* /css/dash.css */\np::after { content: '\xE2\x80\x94' }\n/* /css/one.css */\nbody { color: red }\n");
}

TEST(JoinPageFiles, SheetsThatMustLeadAFileStayAndKeysFollowThePageFolder) {
  for (const char* alone : {"css/imports.css", "css/charset.css"}) {
    SCOPED_TRACE(alone);
    const std::string sheets = sheet("css/one.css") + sheet(alone) + sheet("css/two.css");
    EXPECT_EQ(join(sheets).html, sheets);
  }

  const auto joined = join("<script src=\"b.js\"></script> <script src=\"c.js\"></script>", "/js/page.html");
  EXPECT_EQ(joined.html, "<script src=\"page.joined-1.js\"></script>");
  ASSERT_EQ(joined.files.size(), 1u);
  EXPECT_EQ(joined.files[0].key, "/js/page.joined-1.js");
}

}  // namespace
}  // namespace nx::tools
