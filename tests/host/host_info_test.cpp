// Start-up arguments, the app-local-data folder and the built-in page files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "app/app_local_data.hpp"
#include "app/opened_urls.hpp"
#include "ascii_script.hpp"
#include "services/page_file_server.hpp"
#include "support/page_files.hpp"
#include "support/unique_fd.hpp"

namespace nx {
namespace {

// Checks what the program settles at start-up and the pages it carries. The first tests feed
// argument lists and environment values to plain functions, without touching the real environment.
// The page tests read the built-in files back, compare them with the sources on disk, and take the
// joined main page apart to prove that nothing was lost or reordered. One test also asks the
// kernel whether memory was released after a read.
TEST(StartupArguments, KeepsEverythingButDoubleDashOptionsInOrder) {
  const auto kept = keep_startup_arguments({"--x", "/b.csv", "-", "", "--", "/a.nxquiz", "--automation", "-v"}, "");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, (std::vector<std::string>{"/b.csv", "-", "", "/a.nxquiz", "-v"}));
}

TEST(StartupArguments, RelativePathsBecomeAbsoluteAgainstTheWorkingFolder) {
  // Only plain relative names are joined to the working folder, and their dots are resolved:
  // ./sub/../q.csv becomes q.csv. "-", the empty argument, absolute paths and anything with a
  // scheme stay as they are.
  const auto kept = keep_startup_arguments(
      {"pack.nxquiz", "./sub/../q.csv", "-", "", "/abs.csv", "file:///a%20b.csv", "FILE:/x", "https://h/p.nxquiz"},
      "/home/u/quiz night");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, (std::vector<std::string>{"/home/u/quiz night/pack.nxquiz", "/home/u/quiz night/q.csv",
                                             "-", "", "/abs.csv", "file:///a%20b.csv", "FILE:/x",
                                             "https://h/p.nxquiz"}));
}

TEST(StartupArguments, NonUtf8ArgumentIsAnError) {
  // One bad argument refuses the whole list, the good one before it included.
  EXPECT_FALSE(keep_startup_arguments({"/ok", std::string("/bad\xff")}, "/w"));
  EXPECT_FALSE(keep_startup_arguments({std::string("--opt\xc3")}, "/w"));  // even options must be text
  EXPECT_TRUE(keep_startup_arguments({"/caf\xc3\xa9.nxquiz"}, "/w"));
}

TEST(StartupArguments, LocalPathAdmittedForEachArgument) {
  // The host may be absent or localhost in any letter case, and is compared whole, so
  // localhost.evil fails. Query and fragment are cut off, then escapes are decoded; a broken
  // escape, a zero byte or bytes that are not UTF-8 leave no path.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/tmp/a b.csv", "/tmp/a b.csv"},
      {"file:///a%20b.csv", "/a b.csv"},
      {"file://localhost/x", "/x"},
      {"file://LocalHost/x/y.nxquiz", "/x/y.nxquiz"},
      {"file:/x", "/x"},
      {"File:///caf%C3%A9.csv", "/caf\xc3\xa9.csv"},
      {"file:///a.csv?query#frag", "/a.csv"},
      {"file://host/x", std::nullopt},
      {"file://localhost.evil/x", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file:relative.csv", std::nullopt},
      {"file:///bad%zz", std::nullopt},
      {"file:///nul%00.csv", std::nullopt},
      {"file:///not-utf8%FF.csv", std::nullopt},
      {"https://example.com/a.nxquiz", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& [arg, expected] : cases) EXPECT_EQ(startup_argument_path(arg), expected) << arg;
}

TEST(AppLocalData, FromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  // XDG_DATA_HOME wins only when it is an absolute path; empty or relative values fall back to
  // .local/share below HOME. Without a usable HOME there is no folder at all. A byte that is not
  // UTF-8 becomes the replacement character.
  const std::vector<std::pair<Env, std::optional<std::string>>> cases = {
      {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}}, "/x/data/com.noggintrix.trivia"},
      {{{"XDG_DATA_HOME", "/x/data/"}}, "/x/data/com.noggintrix.trivia"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/com.noggintrix.trivia"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/com.noggintrix.trivia"},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.local/share/com.noggintrix.trivia"},
      {{{"XDG_DATA_HOME", "/d\xc3\xa9j\xe0"}}, "/d\xc3\xa9j\xef\xbf\xbd/com.noggintrix.trivia"},
      {{}, std::nullopt},
      {{{"HOME", ""}}, std::nullopt},
  };
  for (const auto& [vars, expected] : cases) {
    // The lookup keeps a variable that is not set apart from one that is set but empty.
    const auto dir = find_app_local_data_dir([&](const char* name) -> std::optional<std::string> {
      const auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    });
    EXPECT_EQ(dir, expected);
  }
}

std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(PageFiles, EveryWebFileRoundTripsByteForByte) {
  const auto files = PageFiles::built_in();
  const std::filesystem::path web = std::filesystem::path(NX_SOURCE_DIR) / "web";
  std::size_t checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(web)) {
    if (!entry.is_regular_file()) continue;
    // Keys are the path below web with a leading slash and forward slashes.
    const std::string key = "/" + std::filesystem::relative(entry.path(), web).generic_string();
    if (key == "/assets/js/shell/config.js") continue;  // generated, checked below
    if (key == "/noggintrix-trivia.html") continue;  // served joined, checked below
    SCOPED_TRACE(key);
    const auto bytes = files.read(key);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, read_bytes(entry.path()));
    ++checked;
  }
  // Without this an empty web folder would pass, as the loop would compare nothing.
  EXPECT_GT(checked, 0u);
  EXPECT_EQ(*files.read("/assets/js/shell/config.js"), read_bytes(std::filesystem::path(NX_GEN_DIR) / "web/assets/js/shell/config.js"));
  EXPECT_EQ(*files.read("/assets/fflate.js"),
            read_bytes(std::filesystem::path(NX_SOURCE_DIR) / "node_modules/fflate/umd/index.js"));
  EXPECT_TRUE(std::ranges::is_sorted(files.entries(), {}, &PageFileEntry::key));
}

// How many pages wholly inside `area` are mapped in this process now (the kernel's page map).
std::size_t pages_present(std::span<const std::uint8_t> area) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(area.data());
  const UniqueFd map(::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC));
  EXPECT_TRUE(map);
  std::size_t present = 0;
  // Starts at the first page boundary inside the area and stops before a partial last page, since
  // the partial ones may also hold other data. With pages of 4096 bytes, an area at 10000 starts
  // at (10000 + 4095) / 4096 * 4096 = 12288.
  for (auto at = (begin + page - 1) / page * page; at + page <= begin + area.size(); at += page) {
    std::uint64_t bits = 0;
    // The map holds one entry of 8 bytes per page, found by page number: address 12288 is page 3,
    // so its entry is at offset 24.
    EXPECT_EQ(::pread(map.get(), &bits, sizeof bits, static_cast<off_t>(at / page * sizeof bits)), 8);
    // Bit 63 of an entry says that the page is present in memory, so the shift adds 1 or 0.
    present += bits >> 63;
  }
  return present;
}

TEST(PageFiles, TheTablesPagesAreGivenBackAfterARead) {
  const auto blob = page_files_blob();
  const auto page_size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // One read per page is enough to bring it in; volatile keeps the compiler from dropping reads
  // whose result is unused.
  for (std::size_t i = 0; i < blob.size(); i += page_size) (void)*static_cast<const volatile std::uint8_t*>(&blob[i]);
  // Proves that the counter sees mapped pages. Otherwise the zero expected after the read could
  // come from a measurement that does not work.
  EXPECT_GT(pages_present(blob), blob.size() / page_size / 2) << "the pages just touched are not seen as mapped";

  const auto files = PageFiles::built_in();
  const auto page = files.read("/noggintrix-trivia.html");
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(pages_present(blob), 0u);
  EXPECT_EQ(*files.read("/assets/fonts/OFL.txt"),
            read_bytes(std::filesystem::path(NX_SOURCE_DIR) / "web/assets/fonts/OFL.txt"))
      << "a file is read again whole from released pages";
}

// The page's scripts and sheets as the page names them, in order: "<kind> <key>" each, a joined
// file given as the keys of the files it holds (each headed by its key), and the page's text
// without them.
struct PageElements {
  std::vector<std::string> names;
  std::string rest;
  std::size_t elements = 0;
};

PageElements page_elements(const std::string& html, const PageFiles& files) {
  // Group 1 is a script's address, group 2 its defer mark and group 3 a sheet's address; which
  // groups matched decides the kind below.
  static const std::regex element(R"re(<script src="([^"]+)"( defer)?></script>|<link rel="stylesheet" href="([^"]+)">)re");
  static const std::regex header(R"re(/\* (/\S+) \*/)re");
  PageElements found;
  std::size_t copied = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), element); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    ++found.elements;
    // Keeps the text between the last element and this one; copied then moves past the element, so
    // rest ends up as the page without them.
    found.rest += html.substr(copied, static_cast<std::size_t>(m.position(0)) - copied);
    copied = static_cast<std::size_t>(m.position(0) + m.length(0));
    const std::string kind = m[3].matched ? "sheet" : m[2].matched ? "deferred" : "script";
    const std::string key = "/" + (m[3].matched ? m.str(3) : m.str(1));
    if (key.find(".joined-") == std::string::npos) {
      found.names.push_back(kind + " " + key);
      continue;
    }
    const auto joined = files.read(key);
    EXPECT_TRUE(joined) << key;
    if (!joined) continue;
    // Each file's text follows its header line, unchanged (a script in its ASCII form).
    for (std::size_t line = 0; line < joined->size();) {
      // The last line may have no line break, so the end is capped at the size of the text.
      const std::size_t end = std::min(joined->find('\n', line), joined->size());
      std::smatch h;
      const std::string text_line = joined->substr(line, end - line);
      line = end + 1;
      if (!std::regex_match(text_line, h, header)) continue;
      const std::string part = h[1];
      found.names.push_back(kind + " " + part);
      auto text = files.read(part);
      // Scripts are compared in their converted form, or as they are when the conversion gives
      // nothing.
      if (text && kind != "sheet") text = nx::tools::ascii_script(*text).value_or(*text);
      const bool same = text && joined->compare(line, text->size(), *text) == 0;
      EXPECT_TRUE(same) << part << " in " << key;
      // Jumps over the whole part, so a line inside it that looks like a header is not counted as
      // another file.
      if (same) line += text->size();
    }
  }
  found.rest += html.substr(copied);
  // Taking out many elements leaves other gaps than taking out a few, so each run of white space
  // counts as one space.
  found.rest = std::regex_replace(found.rest, std::regex(R"(\s+)"), " ");
  return found;
}

TEST(PageFiles, TheMainPageIsServedWithItsScriptsAndSheetsJoinedInOrder) {
  const auto files = PageFiles::built_in();
  const auto served = files.read("/noggintrix-trivia.html");
  ASSERT_TRUE(served);
  const std::string source = read_bytes(std::filesystem::path(NX_SOURCE_DIR) / "web/noggintrix-trivia.html");
  // The source names its files one by one and the served page through joined files, which
  // page_elements opens up. Equal lists therefore mean the same files, kinds and order.
  const auto expected = page_elements(source, files);
  const auto seen = page_elements(*served, files);
  EXPECT_EQ(seen.names, expected.names);
  EXPECT_EQ(seen.rest, expected.rest);
  // Fewer than a quarter of the elements may remain: of 40 in the source, at most 9, as 9 * 4 = 36
  // is below 40.
  EXPECT_LT(seen.elements * 4, expected.elements) << "the scripts and sheets were not joined";
}

TEST(PageFiles, ServedWithTypesAndUnknownKeysAre404) {
  const auto files = PageFiles::built_in();
  const PageFileServer server(files);
  // Escapes are decoded before the lookup, so %2D finds the name with a hyphen, while a broken
  // escape is a 404 like an unknown key. Letter case counts, and "/" does not stand for the main
  // page.
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"/noggintrix-trivia.html", 200, "text/html; charset=utf-8"},
      {"/assets/js/shell/config.js", 200, "text/javascript; charset=utf-8"},
      {"/assets/fflate.js", 200, "text/javascript; charset=utf-8"},
      {"/assets/fonts/noggintrix-symbols.ttf", 200, "font/ttf"},
      {"/assets/fonts/OFL.txt", 200, "text/plain; charset=utf-8"},
      {"/missing.html", 404, "text/plain; charset=utf-8"},
      {"/", 404, "text/plain; charset=utf-8"},
      {"/NOGGINTRIX-TRIVIA.HTML", 404, "text/plain; charset=utf-8"},
      {"/noggintrix%2Dtrivia.html", 200, "text/html; charset=utf-8"},
      {"/%zz", 404, "text/plain; charset=utf-8"},
  };
  for (const auto& [path, status, type] : cases) {
    SCOPED_TRACE(path);
    const auto response = server.answer(path);
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.content_type, type);
  }
}

}  // namespace
}  // namespace nx
