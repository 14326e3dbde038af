#include "support/file_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace nx {

void release_file_pages(std::span<const std::uint8_t> area) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(area.data());
  const auto first = (begin + page - 1) / page * page;  // inward: pages shared with others stay
  const auto end = (begin + area.size()) / page * page;
  if (end <= first) return;
  // A failure leaves the pages mapped, which is only the memory this saves.
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace nx
