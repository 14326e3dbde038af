// The host's run routine: services, context, application, event loop.
#pragma once

namespace nx {

// Never returns: the process ends with exit code 0 once the last window has closed, or at a
// fatal error.
int run(int argc, char** argv);

}  // namespace nx
