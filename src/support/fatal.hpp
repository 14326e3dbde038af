// Fatal errors end the process with exit code 101 after one line on standard error.
#pragma once

#include <string_view>

namespace nx {

inline constexpr int kFatalExitCode = 101;

[[noreturn]] void fatal_exit(std::string_view message);

}  // namespace nx
