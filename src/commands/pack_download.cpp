#include "commands/pack_download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "commands/pack_download_rules.hpp"
#include "support/curl_library.hpp"
#include "support/sha256.hpp"
#include "support/unique_fd.hpp"
#include "support/utf8.hpp"

namespace nx::pack_download {
namespace fs = std::filesystem;
namespace {

constexpr long kMaxRedirects = 10;
// Bytes per body chunk: bounds the memory of a download whatever the package's size.
constexpr long kChunkBytes = 256 * 1024;
constexpr std::string_view kFolderName = "pack-downloads";

struct CurlFree {
  const CurlLibrary& curl;
  void operator()(CURL* handle) const { curl.easy_cleanup(handle); }
};
struct CurlUrlFree {
  const CurlLibrary& curl;
  void operator()(CURLU* url) const { curl.url_cleanup(url); }
};
struct CurlTextFree {
  const CurlLibrary& curl;
  void operator()(char* text) const { curl.free(text); }
};

Result<void> fail_with(std::string_view sentence) { return fail(std::string(sentence)); }

void remove_quietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a write that takes nothing counts as failed
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
  return out;
}

bool is_visible_ascii(std::string_view value) {
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); });
}

// One response of the exchange as its header lines arrive; redirects and 1xx answers replace it.
struct Response {
  int status = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> headers;  // nullopt: unreadable value

  // The first value of the header; a value that is not visible ASCII counts as missing.
  std::optional<std::string> first(std::string_view name) const {
    const auto it = std::ranges::find(headers, name, &decltype(headers)::value_type::first);
    return it == headers.end() ? std::nullopt : it->second;
  }
  bool has(std::string_view name) const {
    return std::ranges::find(headers, name, &decltype(headers)::value_type::first) != headers.end();
  }
};

class Transfer {
 public:
  Transfer(const Request& request, const CurlLibrary& curl) : request_(request), curl_(curl) {}

  Result<std::string> run();

 private:
  static size_t on_header(char* data, size_t size, size_t count, void* self);
  static size_t on_body(char* data, size_t size, size_t count, void* self);
  bool header_line(std::string_view line);
  Result<void> accept_final_response();
  bool body_chunk(std::string_view chunk);
  Result<std::string> finish();
  // A failure once the staging file may exist: it goes, the sentence stays.
  Result<std::string> abandon(std::string_view sentence) {
    file_ = UniqueFd();
    remove_quietly(staging_);
    return fail(std::string(sentence));
  }

  const Request& request_;
  const CurlLibrary& curl_;
  Response response_;
  bool prepared_ = false;                 // the final answer passed its checks; the body is ours
  std::optional<std::string> failure_;    // a sentence decided inside a callback
  std::string checksum_;
  std::string version_;
  fs::path staging_;
  fs::path final_;
  UniqueFd file_;
  Sha256 sha_;
};

size_t Transfer::on_header(char* data, size_t size, size_t count, void* self) {
  const size_t n = size * count;
  return static_cast<Transfer*>(self)->header_line(std::string_view(data, n)) ? n : 0;
}

size_t Transfer::on_body(char* data, size_t size, size_t count, void* self) {
  const size_t n = size * count;
  return static_cast<Transfer*>(self)->body_chunk(std::string_view(data, n)) ? n : 0;
}

bool Transfer::header_line(std::string_view line) {
  if (prepared_) return true;  // trailers after the body change nothing
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    response_ = Response{};
    const auto space = line.find(' ');
    if (space != std::string_view::npos && line.size() >= space + 4) {
      const auto code = line.substr(space + 1, 3);
      if (std::ranges::all_of(code, [](char c) { return c >= '0' && c <= '9'; })) {
        response_.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
      }
    }
    return true;
  }
  if (line.empty()) {
    // The end of one response's headers. Informational answers and redirects that the client
    // follows are not the answer; the first other one is.
    const bool informational = response_.status < 200;
    const bool followed = response_.status >= 300 && response_.status < 400 && response_.has("location");
    if (informational || followed) return true;
    if (auto accepted = accept_final_response(); !accepted) {
      failure_ = accepted.error();
      return false;
    }
    return true;
  }
  if (line.front() == ' ' || line.front() == '\t') {
    // A folded continuation: the value it continues is not a plain token any more.
    if (!response_.headers.empty()) response_.headers.back().second.reset();
    return true;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return true;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  std::optional<std::string> kept;
  if (is_visible_ascii(value)) kept = std::string(value);
  response_.headers.emplace_back(lower_ascii(line.substr(0, colon)), std::move(kept));
  return true;
}

Result<void> Transfer::accept_final_response() {
  if (response_.status == 404) return fail_with(text::kUnavailable);
  if (response_.status < 200 || response_.status > 299) return fail_with(text::kNotDownloaded);

  auto checksum = require_package_checksum(is_sha256_hex(response_.first("x-content-sha256")));
  if (!checksum) return fail(checksum.error());
  auto version = require_package_version(is_valid_package_version(response_.first("x-pack-version")));
  if (!version) return fail(version.error());
  auto data_dir = local_storage_error(request_.data_dir);
  if (!data_dir) return fail(data_dir.error());

  const fs::path folder = fs::path(*data_dir) / kFolderName;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) return fail_with(text::kNoFolder);

  checksum_ = std::move(*checksum);
  version_ = std::move(*version);
  staging_ = folder / (request_.pack_id + "-" + checksum_ + ".part");
  final_ = folder / (request_.pack_id + "-" + version_ + ".nxquiz");
  remove_quietly(staging_);
  file_ = UniqueFd(::open(staging_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file_) return fail_with(text::kNoStagingFile);
  prepared_ = true;
  return {};
}

bool Transfer::body_chunk(std::string_view chunk) {
  if (!prepared_) return true;  // the body of an answer that is not the final one
  sha_.update(chunk);
  if (write_all(file_.get(), chunk.data(), chunk.size())) return true;
  failure_ = std::string(text::kNotSaved);
  return false;
}

Result<std::string> Transfer::finish() {
  // Closing reports the write errors a file system may keep until then.
  if (::close(file_.release()) != 0) return abandon(text::kNotCompleted);
  if (sha_.finish_hex() != checksum_) return abandon(text::kIntegrity);
  remove_quietly(final_);
  std::error_code ec;
  fs::rename(staging_, final_, ec);
  if (ec) return abandon(text::kNotPrepared);
  return to_valid_utf8(final_.string());
}

Result<std::string> Transfer::run() {
  const std::string url = request_.base_url + "/api/player/quiz-packs/" + request_.pack_id + "/download";
  // Parsed without guessing a scheme: a base without one is refused, never tried as http.
  std::unique_ptr<CURLU, CurlUrlFree> parsed(curl_.url(), CurlUrlFree{curl_});
  if (!parsed || curl_.url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return fail(std::string(text::kCannotConnect));
  }
  char* raw_scheme = nullptr;
  if (curl_.url_get(parsed.get(), CURLUPART_SCHEME, &raw_scheme, 0) != CURLUE_OK) {
    return fail(std::string(text::kCannotConnect));
  }
  const std::unique_ptr<char, CurlTextFree> scheme(raw_scheme, CurlTextFree{curl_});
  const std::string_view base_scheme(scheme.get());
  if (base_scheme != "https" && base_scheme != "http") return fail(std::string(text::kCannotConnect));

  std::unique_ptr<CURL, CurlFree> curl(curl_.easy_init(), CurlFree{curl_});
  if (!curl) return fail(std::string(text::kCannotConnect));
  CURL* h = curl.get();
  curl_.easy_setopt(h, CURLOPT_CURLU, parsed.get());
  curl_.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects never leave TLS once it was used: http only for a plain base (a local service).
  curl_.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, base_scheme == "https" ? "https" : "http,https");
  curl_.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_.easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_.easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_.easy_setopt(h, CURLOPT_BUFFERSIZE, kChunkBytes);
  curl_.easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_.easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl_.easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl_.easy_setopt(h, CURLOPT_WRITEDATA, this);
  const CURLcode sent = curl_.easy_perform(h);
  curl.reset();  // no connection outlives the call

  if (failure_) return prepared_ ? abandon(*failure_) : fail(*failure_);
  if (!prepared_) return fail(std::string(text::kCannotConnect));
  if (sent != CURLE_OK) return abandon(text::kInterrupted);
  return finish();
}

}  // namespace

Result<std::string> download(const Request& request) { return download(request, curl_library()); }

Result<std::string> download(const Request& request, const CurlLibrary* curl) {
  if (!curl) return fail(std::string(text::kNoHttpLibrary));
  return Transfer(request, *curl).run();
}

}  // namespace nx::pack_download
