/*
 * Checks the seals on a descriptor before mapping it, then returns a shared view that unmaps the
 * memory when its last owner goes.
 */
#include "support/sealed_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace nx {
namespace {

class MappedMemory final : public ByteView {
 public:
  MappedMemory(void* at, std::size_t size) : at_(at), size_(size) {}
  MappedMemory(const MappedMemory&) = delete;
  MappedMemory& operator=(const MappedMemory&) = delete;
  ~MappedMemory() override {
    if (at_) ::munmap(at_, size_);
  }
  std::string_view bytes() const override { return {static_cast<const char*>(at_), size_}; }

 private:
  void* at_;
  std::size_t size_;
};

}  // namespace

std::shared_ptr<const ByteView> map_sealed_memory(int fd) {
  constexpr int kNeeded = F_SEAL_SHRINK | F_SEAL_WRITE;
  const int seals = ::fcntl(fd, F_GET_SEALS);
  struct stat st {};
  // Seals cannot be taken off again, so the size read here stays valid as a lower bound.
  if (seals < 0 || (seals & kNeeded) != kNeeded || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const auto size = static_cast<std::size_t>(st.st_size);
  // mmap refuses a length of zero, so an empty file gives an empty view, not null.
  if (size == 0) return std::make_shared<MappedMemory>(nullptr, 0);
  void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (at == MAP_FAILED) return nullptr;
  return std::make_shared<MappedMemory>(at, size);
}

}  // namespace nx
