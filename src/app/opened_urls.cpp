/*
 * Turns command-line arguments into a list for the page and works out which of them name local
 * files. Arguments are first filtered and made absolute, and the kept form is what the path lookup
 * expects. The list is then held under a mutex, filled once and handed out once.
 */
#include "app/opened_urls.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include "support/percent.hpp"
#include "support/utf8.hpp"

namespace nx {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::ranges::equal(text.substr(0, prefix.size()), prefix, [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// "scheme://…": an address, not a relative file name.
bool looks_like_url(std::string_view arg) {
  const auto colon = arg.find("://");
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(arg[0]))) return false;
  return std::ranges::all_of(arg.substr(0, colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

}  // namespace

Result<std::vector<std::string>> keep_startup_arguments(const std::vector<std::string>& args_after_program,
                                                        const std::string& cwd) {
  std::vector<std::string> kept;
  for (const auto& arg : args_after_program) {
    if (!is_valid_utf8(arg)) return fail("a command-line argument is not valid Unicode text");
    if (arg.starts_with("--")) continue;
    // "-" conventionally means standard input, not a file of that name.
    const bool relative = !arg.empty() && arg != "-" && !arg.starts_with('/') &&
                          !starts_with_ignoring_case(arg, "file:") && !looks_like_url(arg);
    // Normalising is purely textual, with no look at the disk: "../a.txt" against "/home/u"
    // becomes "/home/a.txt".
    if (relative && !cwd.empty()) kept.push_back((std::filesystem::path(cwd) / arg).lexically_normal().string());
    else kept.push_back(arg);
  }
  return kept;
}

std::optional<std::string> startup_argument_path(std::string_view kept) {
  if (kept.starts_with('/')) return std::string(kept);
  if (!starts_with_ignoring_case(kept, "file:")) return std::nullopt;
  std::string_view rest = kept.substr(5);
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    // A file on another machine is not a local file.
    if (!host.empty() && !(host.size() == 9 && starts_with_ignoring_case(host, "localhost"))) return std::nullopt;
    // The slash stays, so "//localhost/a" leaves "/a" and passes the absolute-path test below.
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  auto path = percent_decode(rest);
  // Checked after decoding, since "%00" would otherwise cut the path short wherever it is used as
  // a C string.
  if (!path || path->find('\0') != std::string::npos || !is_valid_utf8(*path)) return std::nullopt;
  return std::move(*path);
}

void OpenedUrls::store(std::vector<std::string> urls) {
  std::lock_guard lock(mutex_);
  if (!urls_) urls_ = std::move(urls);
}

std::vector<std::string> OpenedUrls::take() {
  std::lock_guard lock(mutex_);
  if (!urls_) return {};
  // The optional stays filled with an empty list, so a later store() is still ignored and a second
  // read returns nothing.
  return std::exchange(*urls_, {});
}

}  // namespace nx
