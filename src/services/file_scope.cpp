#include "services/file_scope.hpp"

#include <optional>
#include <system_error>

namespace nx {
namespace fs = std::filesystem;

namespace {

bool is_within(const fs::path& path, const fs::path& dir) {
  // An unresolved folder would otherwise contain every path.
  if (dir.empty() || path.empty()) return false;
  auto p = path.begin();
  for (auto d = dir.begin(); d != dir.end(); ++d, ++p) {
    if (d->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *d) return false;
  }
  return true;
}

// The real path an admission stands for, or nullopt when it cannot be resolved (never "").
std::optional<fs::path> admissible_real_path(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  fs::path p = fs::path(path).lexically_normal();
  if (!p.has_filename()) p = p.parent_path();  // "/a/dir/"
  if (!p.is_absolute() || !p.has_filename()) return std::nullopt;
  // The folder must exist: a start-up file or a picked target below a missing folder names nothing yet.
  std::error_code ec;
  if (!fs::is_directory(p.parent_path(), ec)) return std::nullopt;
  fs::path real = real_path_of(p);
  if (real.empty()) return std::nullopt;
  return real;
}

}  // namespace

std::string forbidden_text(std::string_view path) { return "forbidden path: " + std::string(path); }

fs::path real_path_of(const fs::path& absolute) {
  fs::path existing = absolute;
  fs::path rest;
  std::error_code ec;
  while (!existing.empty() && !fs::exists(fs::symlink_status(existing, ec))) {
    rest = rest.empty() ? existing.filename() : existing.filename() / rest;
    if (existing == existing.parent_path()) break;
    existing = existing.parent_path();
  }
  fs::path real = fs::canonical(existing, ec);
  if (ec) return {};  // a dangling link could point anywhere: such a path is never in scope
  return rest.empty() ? real : (real / rest).lexically_normal();
}

void FileScope::admit_file(const std::string& path) {
  const auto real = admissible_real_path(path);
  if (!real) return;
  files_.insert(fs::path(path).lexically_normal());
  files_.insert(*real);
}

void FileScope::admit_tree(const std::string& path) {
  const auto real = admissible_real_path(path);
  if (!real) return;
  trees_.insert(*real);
}

bool FileScope::is_below_root(const fs::path& real_path) const {
  return !root_.empty() && is_within(real_path, real_path_of(fs::path(root_).lexically_normal()));
}

bool FileScope::allowed(const fs::path& real) const {
  if (is_below_root(real)) return true;
  if (files_.contains(real)) return true;
  for (const auto& tree : trees_) {
    if (is_within(real, tree)) return true;
  }
  return false;
}

Result<fs::path> FileScope::resolve(const std::string& path, const std::string& base) const {
  if (path.find('\0') != std::string::npos) return fail(forbidden_text(path));
  fs::path requested(path);
  if (!base.empty()) {
    if (base != kAppLocalDataBase) return fail("unknown base folder: " + base);
    if (root_.empty()) return fail(std::string(kNoDataFolderText));
    if (requested.is_absolute()) return fail(forbidden_text(path));
    const fs::path joined = (fs::path(root_) / requested).lexically_normal();
    // Lexically first, so "a/../../x" cannot leave the base even before links are looked at.
    if (!is_within(joined, fs::path(root_).lexically_normal())) return fail(forbidden_text(path));
    requested = joined;
  } else {
    if (!requested.is_absolute()) return fail(forbidden_text(path));
    requested = requested.lexically_normal();
  }
  const fs::path real = real_path_of(requested);
  if (real.empty() || !allowed(real)) return fail(forbidden_text(path));
  return real;
}

}  // namespace nx
