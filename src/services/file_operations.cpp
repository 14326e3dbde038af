/*
 * Carries out file operations on real paths and turns each outcome into a Reply; the shown path
 * appears only in error texts. Reads go through open_readable, which refuses folders, and yield
 * text, bytes or an open descriptor. Writes and copies sync the file's contents, then the parent
 * folder if the file is new; mkdir and rename sync the folders whose entries changed. Failures
 * travel as Result errors until the public functions add the operation and path.
 */
#include "services/file_operations.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "support/utf8.hpp"

namespace nx::file_ops {
namespace fs = std::filesystem;

namespace {

Reply failure(std::string_view what, const std::string& shown, const std::string& reason) {
  return Reply::error(std::string(what) + shown + " with error: " + reason);
}

std::string errno_text(int err) { return std::strerror(err); }

// The file opened for reading, refused as the reads refuse it (a folder is not a file).
Result<int> open_readable(const fs::path& real, struct stat& st) {
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno_text(errno));
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // A folder can be opened read-only and fstat then succeeds, so errno says nothing useful and
    // EISDIR is supplied. If fstat itself failed, st is still zeroed by the caller and errno is
    // taken. Either way it is saved before close, which may change errno.
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return fail(errno_text(err));
  }
  return fd;
}

// Whole-file read with one allocation of the file's size.
Result<std::string> slurp(const fs::path& real) {
  struct stat st {};
  const auto opened = open_readable(real, st);
  if (!opened) return fail(opened.error());
  const int fd = *opened;
  std::string data;
  data.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  for (;;) {
    // A read into zero free bytes returns 0 and would pass for the end of the file, so there must
    // be room before each read. A 10-byte file fills its buffer, which grows to 65546; the next
    // read returns 0 and the final resize trims it to 10.
    if (done == data.size()) data.resize(data.size() + 65536);  // the file grew, or a special file
    const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail(errno_text(err));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(done);
  return data;
}

// A descriptor closed on every path out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, so a failing close (delayed write errors) is reported.
  int close() {
    // Linux releases the descriptor even when close reports an error, so fd_ is cleared either
    // way; a second close in the destructor could hit a number already reused elsewhere.
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

Result<void> sync_fd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return fail(errno_text(errno));
  }
  return {};
}

// The folders that create_directories is about to make, outermost first.
std::vector<fs::path> missing_folders(const fs::path& real) {
  // Walks up from the target until a folder exists. With only /a present, /a/b/c collects /a/b/c
  // and /a/b, returned reversed as /a/b, /a/b/c. The root is its own parent, which would otherwise
  // loop forever.
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = real; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  return {missing.rbegin(), missing.rend()};
}

}  // namespace

// Syncing a folder puts its entries on the disk: a new or renamed file can have its contents
// synced and still lose its name in a crash.
Result<void> flush_folder(const fs::path& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return fail(errno_text(errno));
  return sync_fd(fd.get());
}

Result<void> write_durably(const fs::path& real, std::string_view bytes) {
  std::error_code ec;
  // Must be asked before the open, since O_CREAT makes the file exist. The answer decides whether
  // the parent folder needs a flush.
  const bool created = !fs::exists(real, ec);
  Fd fd(::open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) return fail(errno_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from done until all are
    // written.
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  if (auto synced = sync_fd(fd.get()); !synced) return synced;
  if (fd.close() != 0) return fail(errno_text(errno));
  if (created) return flush_folder(real.parent_path());
  return {};
}

namespace {

// Appends the rest of `in` to `out` without the bytes passing through this process where the
// kernel can; other file systems are copied through a buffer.
Result<void> copy_bytes(int in, int out) {
  for (;;) {
    // Null offsets make the call use and advance both descriptors' own positions. The buffered
    // loop below can therefore take over midway and continue at the right byte. Each call moves at
    // most 1 GiB.
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (n == 0) return {};
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // These errors mean the kernel or file system cannot copy this way, so the buffer takes over;
    // others, such as a full disk, end the copy.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return fail(errno_text(errno));
    break;
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno_text(errno));
    if (n == 0) return {};
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(n)) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n) - done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return fail(errno_text(errno));
      done += static_cast<std::size_t>(w);
    }
  }
}

Result<void> copy_durably(const fs::path& from, const fs::path& to) {
  struct stat st {};
  const auto opened = open_readable(from, st);
  if (!opened) return fail(opened.error());
  Fd in(*opened);
  // Opening the source itself for writing would empty it before a byte is read.
  struct stat there {};
  // stat follows links, and device and inode together identify a file, so a symbolic or hard link
  // to the source is recognised as well as the same path. The test has to precede the open with
  // O_TRUNC.
  const bool exists = ::stat(to.c_str(), &there) == 0;
  if (exists && there.st_dev == st.st_dev && there.st_ino == st.st_ino) return fail("the source and the destination are the same file");
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) return fail(errno_text(errno));
  if (auto copied = copy_bytes(in.get(), out.get()); !copied) return copied;
  if (auto synced = sync_fd(out.get()); !synced) return synced;
  if (out.close() != 0) return fail(errno_text(errno));
  if (!exists) return flush_folder(to.parent_path());
  return {};
}

}  // namespace

Reply exists(const fs::path& real) {
  std::error_code ec;
  // The error code overload does not throw; a path that cannot be examined is answered as false.
  return Reply::value(fs::exists(real, ec));
}

Reply stat(const fs::path& real, const std::string& shown) {
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0) return failure("failed to get metadata of path: ", shown, errno_text(errno));
  return Reply::value({{"size", static_cast<std::uint64_t>(st.st_size)},
                       {"isFile", S_ISREG(st.st_mode)},
                       {"isDirectory", S_ISDIR(st.st_mode)}});
}

Reply mkdir(const fs::path& real, const std::string& shown, bool recursive) {
  // Collected before anything is created, because afterwards no folder would be missing and none
  // would be flushed.
  const auto created = missing_folders(real);
  std::error_code ec;
  if (recursive) {
    fs::create_directories(real, ec);
  } else if (!fs::create_directory(real, ec) && !ec) {
    // create_directory returns false without an error when the folder is already there. Only the
    // non-recursive form turns that into a failure; the recursive one accepts an existing folder.
    ec = std::make_error_code(std::errc::file_exists);
  }
  if (ec) return failure("failed to create directory at path: ", shown, ec.message());
  // Each new folder's name lives in its parent.
  for (const auto& folder : created) {
    if (auto flushed = flush_folder(folder.parent_path()); !flushed) {
      return failure("failed to create directory at path: ", shown, flushed.error());
    }
  }
  return Reply::value(nullptr);
}

Reply read_text(const fs::path& real, const std::string& shown) {
  auto data = slurp(real);
  if (!data) return failure("failed to read file as text at path: ", shown, data.error());
  if (!is_valid_utf8(*data)) return failure("failed to read file as text at path: ", shown, "stream did not contain valid UTF-8");
  return Reply::value(std::move(*data));
}

Reply read_bytes(const fs::path& real, const std::string& shown) {
  auto data = slurp(real);
  if (!data) return failure("failed to read file at path: ", shown, data.error());
  return Reply::bytes(std::move(*data));
}

Reply open_bytes(const fs::path& real, const std::string& shown) {
  struct stat st {};
  auto opened = open_readable(real, st);
  if (!opened) return failure("failed to read file at path: ", shown, opened.error());
  UniqueFd fd(*opened);
  // Only a regular file has a size to read up to; anything else is read here as before.
  if (!S_ISREG(st.st_mode)) return read_bytes(real, shown);
  return Reply::open_file(std::move(fd));
}

Reply write(const fs::path& real, const std::string& shown, std::string_view bytes) {
  if (auto written = write_durably(real, bytes); !written) {
    return failure("failed to write file at path: ", shown, written.error());
  }
  return Reply::value(nullptr);
}

Reply remove(const fs::path& real, const std::string& shown, bool recursive) {
  std::error_code ec;
  // The link itself is examined, not its target. A dangling link therefore counts as present, and
  // a link to a folder is removed as a link, leaving the folder's contents alone.
  const auto status = fs::symlink_status(real, ec);
  if (!fs::exists(status)) return failure("failed to remove path: ", shown, "No such file or directory");
  if (recursive && fs::is_directory(status)) {
    fs::remove_all(real, ec);
  } else {
    // Without recursive, a folder is removed only when it is empty; otherwise the error is
    // reported below.
    fs::remove(real, ec);
  }
  if (ec) return failure("failed to remove path: ", shown, ec.message());
  return Reply::value(nullptr);
}

Reply rename(const fs::path& from, const std::string& shown_from, const fs::path& to, const std::string& shown_to) {
  const auto failed = [&](const std::string& reason) {
    return Reply::error("failed to rename old path: " + shown_from + " to new path: " + shown_to + " with error: " + reason);
  };
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return failed(ec.message());
  // The move is on the disk once both folders that changed are: the new name and the old one.
  if (auto flushed = flush_folder(to.parent_path()); !flushed) return failed(flushed.error());
  // A move within one folder changes only that folder, which the flush above has covered.
  if (from.parent_path() != to.parent_path()) {
    if (auto flushed = flush_folder(from.parent_path()); !flushed) return failed(flushed.error());
  }
  return Reply::value(nullptr);
}

Reply copy_file(const fs::path& from, const std::string& shown_from, const fs::path& to, const std::string& shown_to) {
  if (auto copied = copy_durably(from, to); !copied) {
    return Reply::error("failed to copy file from path: " + shown_from + " to path: " + shown_to + " with error: " +
                        copied.error());
  }
  return Reply::value(nullptr);
}

Reply read_dir(const fs::path& real, const std::string& shown) {
  std::error_code ec;
  std::vector<std::pair<std::string, bool>> entries;
  // A failed open or increment leaves the iterator at the end and sets ec, so the loop stops and
  // the whole listing fails instead of returning a partial one.
  for (fs::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    // File names can hold any bytes but JSON strings must be UTF-8, hence the conversion. The type
    // lookup has its own error code, so an entry whose type cannot be read is listed as not a
    // folder without ending the loop.
    entries.emplace_back(to_valid_utf8(it->path().filename().string()), it->is_directory(type_ec));
  }
  if (ec) return failure("failed to read directory at path: ", shown, ec.message());
  // Sorted by name, so every listing is the same on every file system.
  std::ranges::sort(entries);
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [name, is_dir] : entries) out.push_back({{"name", name}, {"isDirectory", is_dir}});
  return Reply::value(out);
}

}  // namespace nx::file_ops
