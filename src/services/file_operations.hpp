// The file service's disk work on already-checked real paths; no scope logic here. Each
// answers the reply the page gets, with the service's error texts.
#pragma once

#include <filesystem>
#include <string>

#include "bridge/page_call.hpp"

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

}  // namespace nx::file_ops
