/*
 * Creates a uniquely named folder whose path marks ownership: while it is set, removal deletes the
 * folder, and an empty path makes removal do nothing.
 */
#include "support/private_folder.hpp"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace nx {

Result<PrivateFolder> PrivateFolder::create(const std::string& name_prefix) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return fail("no temporary folder is available: " + ec.message());
  // mkdtemp needs the six X at the end and overwrites them in place, hence the writable copy.
  const std::string pattern = (base / (name_prefix + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes the folder with mode 0700 under a name nobody could have taken first.
  if (mkdtemp(name.data()) == nullptr) {
    return fail("a private temporary folder could not be made: " + std::string(std::strerror(errno)));
  }
  return PrivateFolder(std::string(name.data()));
}

void PrivateFolder::remove() {
  if (path_.empty()) return;
  // The error code keeps file system errors from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  path_.clear();
}

}  // namespace nx
