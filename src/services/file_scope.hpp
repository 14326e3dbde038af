// Where the file service may read and write: the app-local-data folder and everything below
// it, plus the single files and folders admitted during the run (start-up files, picked and
// dropped files). Every test is made on the real path, after "..", "." and symbolic links.
// Main thread only.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "support/result.hpp"

namespace nx {

inline constexpr std::string_view kAppLocalDataBase = "appLocalData";
// What the page's storage shows when the system names no data folder at all.
inline constexpr std::string_view kNoDataFolderText =
    "Packs cannot be saved: this system names no folder for the application's data (set HOME or XDG_DATA_HOME).";

class FileScope {
 public:
  explicit FileScope(std::string app_local_data_dir) : root_(std::move(app_local_data_dir)) {}

  const std::string& root() const { return root_; }
  // A single path (a start-up, picked or saved file); admitted as given and by its real path.
  void admit_file(const std::string& path);
  // A dropped folder and everything below it (a dropped file is admitted as a file).
  void admit_tree(const std::string& path);

  // The real path the page means by `path` (relative to the base when one is named), or
  // "forbidden path: <path>" when it lies outside the scope.
  Result<std::filesystem::path> resolve(const std::string& path, const std::string& base) const;

  // True when the real path of `path` is the data folder or below it (the local-file scheme).
  bool is_below_root(const std::filesystem::path& real_path) const;

 private:
  bool allowed(const std::filesystem::path& real) const;

  std::string root_;
  std::set<std::filesystem::path> files_;
  std::set<std::filesystem::path> trees_;
};

std::string forbidden_text(std::string_view path);

// The real form of a path that may not exist yet: the deepest existing ancestor resolved,
// the rest appended. The path must be absolute and free of "..".
std::filesystem::path real_path_of(const std::filesystem::path& absolute);

}  // namespace nx
