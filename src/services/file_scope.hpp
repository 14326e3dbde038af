// Where the file service may read and write: the app-local-data folder and everything below
// it, plus the single files and folders admitted during the run (start-up files, picked and
// dropped files). Main thread only.
#pragma once

#include <set>
#include <string>

namespace nx {

class FileScope {
 public:
  explicit FileScope(std::string app_local_data_dir) : root_(std::move(app_local_data_dir)) {}

  const std::string& root() const { return root_; }
  void admit_file(const std::string& path) { files_.insert(path); }
  void admit_tree(const std::string& path) { trees_.insert(path); }
  const std::set<std::string>& admitted_files() const { return files_; }
  const std::set<std::string>& admitted_trees() const { return trees_; }

 private:
  std::string root_;
  std::set<std::string> files_;
  std::set<std::string> trees_;
};

}  // namespace nx
