/*
 * Adds the extension unless the last path component is empty or holds a dot after its first
 * character.
 */
#include "support/file_names.hpp"

#include <filesystem>

namespace nx {

std::string with_default_extension(const std::string& path, const std::string& extension) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (name.empty() || name.find('.', 1) != std::string::npos) return path;
  return path + "." + extension;
}

}  // namespace nx
