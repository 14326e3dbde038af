#include "app/opened_urls.hpp"

#include <utility>

#include "support/utf8.hpp"

namespace nx {

Result<std::vector<std::string>> keep_startup_arguments(const std::vector<std::string>& args_after_program) {
  std::vector<std::string> kept;
  for (const auto& arg : args_after_program) {
    if (!is_valid_utf8(arg)) return fail("a command-line argument is not valid Unicode text");
    if (arg.starts_with("--")) continue;
    kept.push_back(arg);
  }
  return kept;
}

void OpenedUrls::store(std::vector<std::string> urls) {
  std::lock_guard lock(mutex_);
  if (!urls_) urls_ = std::move(urls);
}

std::vector<std::string> OpenedUrls::take() {
  std::lock_guard lock(mutex_);
  if (!urls_) return {};
  return std::exchange(*urls_, {});
}

}  // namespace nx
