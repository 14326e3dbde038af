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

// Provided by the generated table. The blob is read-only data of the program's file, on pages of
// its own.
std::span<const PageFileEntry> page_file_entries();
std::span<const std::uint8_t> page_files_blob();

class PageFiles {
 public:
  PageFiles(std::span<const PageFileEntry> entries, const std::uint8_t* blob) : entries_(entries), blob_(blob) {}
  // The program's own table, whose pages are given back after each read: a file is read once
  // per load of the page, and its pages would otherwise stay in the process's memory.
  static PageFiles built_in() {
    PageFiles files(page_file_entries(), page_files_blob().data());
    files.file_backed_ = page_files_blob();
    return files;
  }

  std::optional<PageFileEntry> find(std::string_view key) const;
  // The decompressed bytes of the entry at key, or an error when the key is unknown.
  Result<std::string> read(std::string_view key) const;
  std::span<const PageFileEntry> entries() const { return entries_; }

 private:
  std::span<const PageFileEntry> entries_;
  const std::uint8_t* blob_;
  std::span<const std::uint8_t> file_backed_;  // empty: the blob is ordinary memory
};

}  // namespace nx
