// Giving the pages of read-only file-backed memory back to the kernel once they were read.
#pragma once

#include <cstdint>
#include <span>

namespace nx {

// Unmaps from this process the whole pages inside `area`; the next touch reads them again from
// the file's cache. Only for memory that maps a file read-only and is never written: anything
// else would lose its contents.
void release_file_pages(std::span<const std::uint8_t> area);

}  // namespace nx
