// Build step of the page-file embedder: a joined script is served as plain ASCII, each other
// character written as its `\u` escape. The web engine keeps an ASCII script as the bytes it
// received; one other character anywhere makes it keep a decoded copy beside them, in 16-bit
// characters when that character is past Latin-1 (an emoji in a label), and its strings with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nx::tools {

// `js` (UTF-8) with every non-ASCII character written as `\uXXXX` (a character past U+FFFF as
// its two UTF-16 halves), which names the same character in a string, a template, a regular
// expression, an identifier and a comment: every string and pattern is the same (only the text
// of a pattern or a function, as `source` or `toString` give it, shows the escape). Nothing
// when an escape could mean something else: a character JavaScript reads as white space or a line
// end (an escape is neither), one written right after a backslash (the escape's backslash would
// then be escaped), a character past U+FFFF outside the emoji and symbol blocks (one that could
// be part of a name, where halves are not allowed), a text that reads a template's raw text
// (`.raw`: a tag would see the escape as written), or text that is not UTF-8.
std::optional<std::string> ascii_script(std::string_view js);

}  // namespace nx::tools
