// A folder only this user can enter, made under the system's temporary folder and removed with
// everything in it when its owner goes.
#pragma once

#include <string>
#include <utility>

#include "support/result.hpp"

namespace nx {

class PrivateFolder {
 public:
  static Result<PrivateFolder> create(const std::string& name_prefix);
  PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  PrivateFolder(const PrivateFolder&) = delete;
  ~PrivateFolder() { remove(); }

  const std::string& path() const { return path_; }
  void remove();

 private:
  explicit PrivateFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace nx
