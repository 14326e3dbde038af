#include "join_page_files.hpp"

#include "ascii_script.hpp"

#include <algorithm>
#include <cctype>
#include <regex>

namespace nx::tools {

namespace {

enum class Kind { script, deferred_script, sheet };

struct Element {
  std::size_t begin = 0;
  std::size_t end = 0;
  Kind kind = Kind::script;
  std::string key;
  std::string text;
  // A sheet's url(…) addresses are relative to its own folder: it joins only a file placed there.
  std::optional<std::string> home;
};

struct Run {
  std::vector<Element> elements;
  std::optional<std::string> home;
};

const std::regex kElement(R"re(<script src="([^"]+)"( defer)?></script>|<link rel="stylesheet" href="([^"]+)">)re");

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool only_space(std::string_view text) { return std::ranges::all_of(text, is_space); }

// The key a plain relative address names from the page's folder; nothing for any other address.
std::optional<std::string> key_of(std::string_view folder, std::string_view ref) {
  if (ref.empty() || ref.front() == '/' || ref.find_first_of(":?#\\") != std::string_view::npos) return std::nullopt;
  std::size_t start = 0;
  while (start <= ref.size()) {
    const std::size_t slash = std::min(ref.find('/', start), ref.size());
    const std::string_view segment = ref.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    start = slash + 1;
  }
  return std::string(folder) + std::string(ref);
}

// A script whose first statement is a string (a directive such as "use strict").
bool begins_with_directive(std::string_view js) {
  std::size_t i = 0;
  while (i < js.size()) {
    if (is_space(js[i])) {
      ++i;
    } else if (js.substr(i, 2) == "//") {
      i = std::min(js.find('\n', i), js.size());
    } else if (js.substr(i, 2) == "/*") {
      const std::size_t close = js.find("*/", i + 2);
      i = close == std::string_view::npos ? js.size() : close + 2;
    } else {
      return js[i] == '"' || js[i] == '\'';
    }
  }
  return false;
}

std::string lower_case(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// A sheet whose meaning depends on being a file of its own (@import and @charset must lead it).
bool sheet_stands_alone(const std::string& lower_css) {
  return lower_css.find("@import") != std::string::npos || lower_css.find("@charset") != std::string::npos;
}

std::optional<Element> joinable(const std::smatch& match, std::string_view folder, const PageFileReader& read) {
  Element element;
  element.begin = static_cast<std::size_t>(match.position(0));
  element.end = element.begin + static_cast<std::size_t>(match.length(0));
  const bool is_sheet = match[3].matched;
  element.kind = is_sheet ? Kind::sheet : match[2].matched ? Kind::deferred_script : Kind::script;
  const auto key = key_of(folder, is_sheet ? match.str(3) : match.str(1));
  if (!key) return std::nullopt;
  auto text = read(*key);
  if (!text) return std::nullopt;
  if (is_sheet) {
    const std::string lower = lower_case(*text);
    if (sheet_stands_alone(lower)) return std::nullopt;
    if (lower.find("url(") != std::string::npos) element.home = key->substr(0, key->rfind('/') + 1);
  } else if (begins_with_directive(*text)) {
    return std::nullopt;
  }
  element.key = *key;
  element.text = std::move(*text);
  return element;
}

// One file of the run's texts, each headed by the key it came from. A script's text ends with a
// line break and an empty statement, so no line comment or missing semicolon reaches the next;
// it is written in ASCII where that keeps its meaning (ascii_script.hpp).
std::string joined_text(const std::vector<Element>& run) {
  std::string text;
  for (const auto& element : run) {
    if (element.kind == Kind::sheet) {
      text += "/* " + element.key + " */\n" + element.text + "\n";
      continue;
    }
    text += "/* " + element.key + " */\n" + ascii_script(element.text).value_or(element.text) + "\n;\n";
  }
  return text;
}

std::string element_for(Kind kind, const std::string& address) {
  switch (kind) {
    case Kind::sheet:
      return "<link rel=\"stylesheet\" href=\"" + address + "\">";
    case Kind::deferred_script:
      return "<script src=\"" + address + "\" defer></script>";
    case Kind::script:
      break;
  }
  return "<script src=\"" + address + "\"></script>";
}

}  // namespace

JoinedPage join_page_files(std::string_view html, std::string_view page_key, const PageFileReader& read) {
  const std::string page(html);
  const std::string folder(page_key.substr(0, page_key.rfind('/') + 1));
  std::string stem(page_key.substr(folder.size()));
  stem = stem.substr(0, stem.rfind('.'));

  // Runs of joinable elements, each run of one kind with only white space inside it, its sheets'
  // addresses all relative to one folder.
  std::vector<Run> runs;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), kElement); it != std::sregex_iterator(); ++it) {
    auto element = joinable(*it, folder, read);
    if (!element) {
      runs.emplace_back();
      continue;
    }
    const auto extends = [&](const Run& run) {
      if (run.elements.empty()) return false;
      const Element& last = run.elements.back();
      return last.kind == element->kind && only_space(std::string_view(page).substr(last.end, element->begin - last.end)) &&
             !(run.home && element->home && *run.home != *element->home);
    };
    if (runs.empty() || !extends(runs.back())) runs.emplace_back();
    if (element->home) runs.back().home = element->home;
    runs.back().elements.push_back(std::move(*element));
  }

  JoinedPage result;
  std::size_t copied = 0;
  for (const auto& run : runs) {
    if (run.elements.size() < 2) continue;
    const Kind kind = run.elements.front().kind;
    const std::string name = stem + ".joined-" + std::to_string(result.files.size() + 1) + (kind == Kind::sheet ? ".css" : ".js");
    const std::string key = run.home.value_or(folder) + name;
    result.html += page.substr(copied, run.elements.front().begin - copied) + element_for(kind, key.substr(folder.size()));
    copied = run.elements.back().end;
    result.files.push_back({key, joined_text(run.elements)});
  }
  result.html += page.substr(copied);
  return result;
}

}  // namespace nx::tools
