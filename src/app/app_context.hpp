// The application context: the configuration fixed at build time and the page-file table.
// Built once on the context thread, read-only afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/platform.hpp"
#include "support/page_files.hpp"
#include "support/result.hpp"

namespace nx {

struct AppContext {
  platform::WindowSpec main_window;
  PageFiles page_files;
  std::span<const std::uint8_t> default_icon_rgba;
};

inline constexpr std::string_view kStartPage = "noggintrix-trivia.html";

Result<AppContext> build_app_context();

// Runs build_app_context on a thread with an 8 MiB stack and waits for it; failures are fatal.
AppContext build_app_context_on_thread();

}  // namespace nx
