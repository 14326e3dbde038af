// Build step of the page-file embedder: each run of adjacent page scripts (or style sheets) of a
// page becomes one page file, their texts joined in the page's own order and otherwise unchanged
// (a script's characters past ASCII written as escapes of the same characters, ascii_script.hpp),
// so the page asks for a few files instead of dozens. The sources stay in the table as they are.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nx::tools {

struct JoinedFile {
  std::string key;   // page-file key, "/…"
  std::string text;
};

struct JoinedPage {
  std::string html;                // the page with each run replaced by one element
  std::vector<JoinedFile> files;   // the joined files it now names
};

// The text of a page file by its key ("/assets/js/x.js"), or nothing when there is none.
using PageFileReader = std::function<std::optional<std::string>(std::string_view key)>;

// Joins, in `html` (the page at `page_key`), every run of two or more adjacent elements of one
// kind: `<script src="…"></script>`, `<script src="…" defer></script>` or
// `<link rel="stylesheet" href="…">`, written exactly so, with only white space between them.
// An element stays as it is when its file is not a page file, when a script begins with a
// directive ("use strict" would spread to the scripts joined after it), or when a sheet holds
// @import or @charset (they must lead a sheet). A sheet holding url(…) is joined only into a file
// in its own folder, so its addresses still name the same files; the run's file goes there.
JoinedPage join_page_files(std::string_view html, std::string_view page_key, const PageFileReader& read);

}  // namespace nx::tools
