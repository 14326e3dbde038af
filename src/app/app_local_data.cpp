/*
 * Reads environment variables through a replaceable lookup and derives the application's data
 * folder from the first usable absolute base.
 */
#include "app/app_local_data.hpp"

#include <cstdlib>

#include "app/identity.hpp"
#include "support/utf8.hpp"

namespace nx {

EnvLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::string> find_app_local_data_dir(const EnvLookup& env) {
  std::string base;
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    base = *xdg;
  } else if (auto home = env("HOME"); home && !home->empty() && home->front() == '/') {
    base = *home + "/.local/share";
  } else {
    return std::nullopt;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // The loop above stops at a lone slash; emptying it keeps the join from starting with two.
  // "/data//" has become "/data" by here and stays so.
  if (base == "/") base.clear();
  return to_valid_utf8(base + "/" + std::string(identity::kIdentifier));
}

}  // namespace nx
