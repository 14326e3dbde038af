#include "support/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace nx {

void fatal_exit(std::string_view message) {
  std::fprintf(stderr, "noggintrix: %s\n", std::string(message).c_str());
  std::fflush(stderr);
  // No exit handlers: the web engine's threads may still be running.
  std::_Exit(kFatalExitCode);
}

}  // namespace nx
