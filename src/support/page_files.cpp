#include "support/page_files.hpp"

#include <algorithm>

#include "support/brotli.hpp"
#include "support/file_pages.hpp"

namespace nx {

std::optional<PageFileEntry> PageFiles::find(std::string_view key) const {
  const auto it = std::ranges::lower_bound(entries_, key, {}, &PageFileEntry::key);
  if (it == entries_.end() || it->key != key) return std::nullopt;
  return *it;
}

Result<std::string> PageFiles::read(std::string_view key) const {
  const auto entry = find(key);
  if (!entry) return fail("no built-in page file at " + std::string(key));
  auto bytes = brotli_decompress({blob_ + entry->offset, entry->compressed_size}, entry->size);
  // The whole table, not the entry: the kernel maps the pages around each one it reads in.
  if (!file_backed_.empty()) release_file_pages(file_backed_);
  return bytes;
}

}  // namespace nx
