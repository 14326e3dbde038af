// Bytes handed over by another process as a memory file: mapped read-only, and only when the
// sender sealed it against shrinking and writing, so it can neither change nor vanish under the
// reader (a shrunk mapping would kill the reader with SIGBUS).
#pragma once

#include <memory>

#include "support/byte_view.hpp"

namespace nx {

// Null when the file is not sealed so, or cannot be mapped. The descriptor stays the caller's.
std::shared_ptr<const ByteView> map_sealed_memory(int fd);

}  // namespace nx
