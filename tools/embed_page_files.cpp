// Build tool: compresses every page file with Brotli into one blob and writes the sorted,
// read-only lookup table the host serves from. Input: a manifest of "<key>\t<path>" lines and,
// with `--join <page key>`, the page whose adjacent scripts and sheets are served joined
// (join_page_files.hpp); the page is then served rewritten and its sources stay as they are.
// What the join made is also written under <output-dir>/joined/, by page-file key.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "join_page_files.hpp"

namespace {

// The pages' size on x86-64; a larger one only leaves the table's first and last pages mapped.
constexpr int kPageAlign = 4096;

struct Entry {
  std::string key;
  std::string path;
  std::string data;
  std::uint64_t offset = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
};

bool is_text_like(const std::string& key) {
  for (const char* ext : {".html", ".js", ".css", ".json", ".svg", ".txt"}) {
    const std::string e(ext);
    if (key.size() >= e.size() && key.compare(key.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string compress(const std::string& data, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 64, '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(out_size);
  return out;
}

std::string c_string_literal(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void write_file(const std::filesystem::path& path, const std::string& data) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Replaces the page's text by its joined form and adds the joined files. Copies of what is served
// go to `copies` too, where the line and column of a page error in a joined file can be looked up.
void join_page(std::vector<Entry>& entries, const std::string& page_key, const std::filesystem::path& copies) {
  const auto by_key = [&entries](std::string_view key) { return std::ranges::find(entries, key, &Entry::key); };
  const auto page = by_key(page_key);
  if (page == entries.end()) throw std::runtime_error("no page file " + page_key + " to join");
  auto joined = nx::tools::join_page_files(page->data, page_key, [&](std::string_view key) -> std::optional<std::string> {
    const auto found = by_key(key);
    if (found == entries.end()) return std::nullopt;
    return found->data;
  });
  std::filesystem::remove_all(copies);
  write_file(copies / page_key.substr(1), joined.html);
  page->data = std::move(joined.html);
  for (auto& file : joined.files) {
    write_file(copies / file.key.substr(1), file.text);
    entries.push_back({file.key, "(joined)", std::move(file.text)});
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string join_key;
  if (args.size() == 4 && args[0] == "--join") {
    join_key = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2) {
    std::cerr << "usage: embed_page_files [--join <page key>] <manifest> <output-dir>\n";
    return 2;
  }
  try {
    std::vector<Entry> entries;
    std::ifstream manifest(args[0]);
    for (std::string line; std::getline(manifest, line);) {
      if (line.empty()) continue;
      const auto tab = line.find('\t');
      const std::string path = line.substr(tab + 1);
      entries.push_back({line.substr(0, tab), path, read_file(path)});
    }
    if (!join_key.empty()) join_page(entries, join_key, std::filesystem::path(args[1]) / "joined");
    std::ranges::sort(entries, {}, &Entry::key);
    const auto dup = std::ranges::adjacent_find(entries, {}, &Entry::key);
    if (dup != entries.end()) throw std::runtime_error("duplicate page file key " + dup->key);

    const std::string out_dir = args[1];
    std::ofstream blob(out_dir + "/page_files.bin", std::ios::binary | std::ios::trunc);
    std::uint64_t offset = 0;
    for (auto& e : entries) {
      const std::string& data = e.data;
      // Pictures and clips are already compressed: a fast level keeps the build quick.
      const std::string packed = compress(data, is_text_like(e.key) ? 11 : 5);
      blob.write(packed.data(), static_cast<std::streamsize>(packed.size()));
      e.offset = offset;
      e.compressed_size = packed.size();
      e.size = data.size();
      offset += packed.size();
    }
    blob.close();

    std::ofstream asm_out(out_dir + "/page_files_blob.S", std::ios::trunc);
    // Read-only data with no relocation in it, on whole pages of its own: the host gives the
    // pages back to the kernel after reading them, which must touch nothing else.
    asm_out << "  .section .rodata.nx_page_files,\"a\",@progbits\n  .global nx_page_files_blob\n"
               "  .balign " << kPageAlign << "\nnx_page_files_blob:\n  .incbin \"" << out_dir << "/page_files.bin\"\n"
               "  .byte 0\n  .balign " << kPageAlign << "\n  .section .note.GNU-stack,\"\",@progbits\n";

    std::ofstream table(out_dir + "/page_files_table.cpp", std::ios::trunc);
    table << "// Generated by embed_page_files: do not edit.\n#include \"support/page_files.hpp\"\n\n"
             "extern \"C\" const std::uint8_t nx_page_files_blob[];\n\nnamespace nx {\n\n"
             "namespace {\nconstexpr PageFileEntry kEntries[] = {\n";
    for (const auto& e : entries) {
      table << "    {" << c_string_literal(e.key) << ", " << e.offset << "u, " << e.compressed_size << "u, "
            << e.size << "u},\n";
    }
    table << "};\n}  // namespace\n\n"
             "std::span<const PageFileEntry> page_file_entries() { return kEntries; }\n"
          << "std::span<const std::uint8_t> page_files_blob() { return {nx_page_files_blob, " << offset
          << "u}; }\n\n}  // namespace nx\n";
  } catch (const std::exception& e) {
    std::cerr << "embed_page_files: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
