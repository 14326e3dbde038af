// The file service's disk work on already-checked real paths; no scope logic here. Each
// answers the reply the page gets, with the service's error texts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/page_call.hpp"
#include "support/result.hpp"

namespace nx::file_ops {

Reply exists(const std::filesystem::path& real);
// {size, isFile, isDirectory} of the path, following links.
Reply stat(const std::filesystem::path& real, const std::string& shown);
Reply mkdir(const std::filesystem::path& real, const std::string& shown, bool recursive);
Reply read_text(const std::filesystem::path& real, const std::string& shown);
Reply read_bytes(const std::filesystem::path& real, const std::string& shown);
// The same answers as read_bytes, except that a regular file is answered open, not read.
Reply open_bytes(const std::filesystem::path& real, const std::string& shown);
Reply write(const std::filesystem::path& real, const std::string& shown, std::string_view bytes);
Reply remove(const std::filesystem::path& real, const std::string& shown, bool recursive);
Reply rename(const std::filesystem::path& from, const std::string& shown_from, const std::filesystem::path& to,
             const std::string& shown_to);
Reply read_dir(const std::filesystem::path& real, const std::string& shown);
// Copies a file's bytes to `to` (created or replaced) inside the kernel, as durably as a write.
Reply copy_file(const std::filesystem::path& from, const std::string& shown_from, const std::filesystem::path& to,
                const std::string& shown_to);

// Durability: a write is answered only once its bytes are on the disk, not just in the page
// cache, so an answered save survives a power cut as well as a killed process.
//
// write_durably writes `bytes` to `real` (created or truncated), flushes the file's data and,
// when the write created the file, the folder entry that names it. Every byte road that writes
// a file for the page goes through it. On failure: the system's reason.
Result<void> write_durably(const std::filesystem::path& real, std::string_view bytes);
// Flushes a folder, so names created, renamed or removed in it are on the disk.
Result<void> flush_folder(const std::filesystem::path& dir);

}  // namespace nx::file_ops
