// The host's run routine: services, context, application, event loop.
#pragma once

namespace nx {

// Returns the process exit code once the last window has closed; fatal errors end the process.
int run(int argc, char** argv);

}  // namespace nx
