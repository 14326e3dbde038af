// The build's ASCII form of a joined script: the same characters as escapes, or the text left
// as it is wherever an escape could read differently.
#include <gtest/gtest.h>

#include "ascii_script.hpp"

namespace nx::tools {
namespace {

// The whole text is compared, so ASCII must pass unchanged and escapes must have four lower-case
// hex digits. A character past U+FFFF takes two: the emoji is U+1F310, less 0x10000 that is
// 0xF310, whose upper and lower ten bits give d83c and df10.
TEST(AsciiScript, WritesEachCharacterPastAsciiAsItsEscape) {
  const struct {
    const char* what;
    const char* js;
    const char* ascii;
  } cases[] = {
      {"plain ASCII", "const a = 'x'; // note\n", "const a = 'x'; // note\n"},
      {"Latin-1 in a string", "q = 'éclairs';", "q = '\\u00e9clairs';"},
      {"punctuation in a comment and a string", "// \xE2\x80\xA6 more\nt = 'Loading\xE2\x80\xA6';",
       "// \\u2026 more\nt = 'Loading\\u2026';"},
      {"an emoji in a template: its two UTF-16 halves", "s = `\xF0\x9F\x8C\x90 ${c}`;", "s = `\\ud83c\\udf10 ${c}`;"},
      {"a symbol with its variation selector", "g = '\xE2\x9A\x99\xEF\xB8\x8F';", "g = '\\u2699\\ufe0f';"},
      {"a pattern", "/[\xE2\x80\x93\xE2\x80\x94]/u", "/[\\u2013\\u2014]/u"},
      {"a name that only looks like a raw read", "const raw = '\xC3\x97'; draw(raw);", "const raw = '\\u00d7'; draw(raw);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ascii_script(c.js), std::optional<std::string>(c.ascii));
  }
}

// One doubtful character makes the function return nullopt for the whole script. A no-break space
// separates tokens and a line separator ends a comment only as the character itself, and a raw
// read would see the backslash and digits of an escape. The last four rows are malformed UTF-8,
// which has no code point to write as an escape.
TEST(AsciiScript, LeavesTextWhoseEscapeCouldReadDifferently) {
  const struct {
    const char* what;
    const char* js;
  } cases[] = {
      {"a no-break space between tokens", "let\xC2\xA0x = 1;"},
      {"a line separator ending a line comment", "// a\xE2\x80\xA8x = 1;"},
      {"a byte order mark", "\xEF\xBB\xBFx = 1;"},
      {"a character escaped by a backslash", "s = '\\\xC3\xA9';"},
      {"a letter past U+FFFF, which could be part of a name", "let \xF0\x9D\x91\xA5 = 1;"},
      {"a tag reading the raw text", "String.raw`\xE2\x80\xA6`"},
      {"a raw read across a line break", "f = (s) => s.\n  raw; t = '\xC3\xA9';"},
      {"a lone continuation byte", "s = '\x80';"},
      {"an overlong form", "s = '\xC0\xAF';"},
      {"a cut character", "s = '\xE2\x80"},
      {"an encoded surrogate half", "s = '\xED\xA0\x80';"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ascii_script(c.js), std::nullopt);
  }
}

}  // namespace
}  // namespace nx::tools
