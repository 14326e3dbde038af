// The answer-sheet window as the print commands find it.
#pragma once

#include <string_view>

#include "commands/command_env.hpp"
#include "platform/platform.hpp"

namespace nx::commands {

inline constexpr std::string_view kPrintWindowLabel = "print-preview";

// The window system when the answer-sheet window is open, else null.
inline platform::WindowSystem* print_window_host(const CommandEnv& env) {
  platform::WindowSystem* windows = env.windows ? env.windows() : nullptr;
  return windows && windows->has_window(std::string(kPrintWindowLabel)) ? windows : nullptr;
}

}  // namespace nx::commands
