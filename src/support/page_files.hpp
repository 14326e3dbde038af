// The built-in page files: compiled in as Brotli streams, sorted by key ("/<path below web/>"),
// decompressed only when the web view asks for one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace nx {

struct PageFileEntry {
  std::string_view key;
  std::uint64_t offset;
  std::uint64_t compressed_size;
  std::uint64_t size;
};

// Provided by the generated table.
std::span<const PageFileEntry> page_file_entries();
const std::uint8_t* page_files_blob();

class PageFiles {
 public:
  PageFiles(std::span<const PageFileEntry> entries, const std::uint8_t* blob) : entries_(entries), blob_(blob) {}
  static PageFiles built_in() { return PageFiles(page_file_entries(), page_files_blob()); }

  std::optional<PageFileEntry> find(std::string_view key) const;
  // The decompressed bytes of the entry at key, or an error when the key is unknown.
  Result<std::string> read(std::string_view key) const;
  std::span<const PageFileEntry> entries() const { return entries_; }

 private:
  std::span<const PageFileEntry> entries_;
  const std::uint8_t* blob_;
};

}  // namespace nx
