#include "services/local_file_server.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <iterator>

#include "bridge/page_call_endpoint.hpp"
#include "support/mime.hpp"
#include "support/percent.hpp"
#include "support/picture_size.hpp"

namespace nx {
namespace {

constexpr auto kServedExtensions = std::to_array<std::string_view>({"jpg", "jpeg", "png", "webp", "gif", "mp3", "wav"});

bool served_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (ext.empty()) return false;
  ext.erase(0, 1);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::ranges::find(kServedExtensions, ext) != kServedExtensions.end();
}

// Whether `real` (the resolved file) stays inside the pack folder that `requested` names
// lexically, <data folder>/quizzes/<id>/...: a link in one pack's media must not hand out
// another pack's file, nor any other file of the data folder.
bool inside_own_pack(const std::filesystem::path& requested, const std::filesystem::path& real, const std::string& root) {
  const auto quizzes = (std::filesystem::path(root) / "quizzes").lexically_normal();
  const auto within_quizzes = requested.lexically_relative(quizzes);
  auto part = within_quizzes.begin();
  if (part == within_quizzes.end() || *part == ".." || *part == "." || std::next(part) == within_quizzes.end()) return false;
  const auto pack = real_path_of(quizzes / *part);
  const auto within_pack = real.lexically_relative(pack);
  return !pack.empty() && !within_pack.empty() && *within_pack.begin() != ".." && *within_pack.begin() != ".";
}

}  // namespace

LocalFileServer::Decision LocalFileServer::decide(std::string_view request_path) const {
  auto decoded = percent_decode(request_path.starts_with('/') ? request_path.substr(1) : request_path);
  if (!decoded || decoded->find('\0') != std::string::npos) return {"", "", "the file address is not valid"};
  const std::filesystem::path requested(*decoded);
  if (!requested.is_absolute()) return {"", "", "the file address is not an absolute path"};
  const auto normal = requested.lexically_normal();
  const auto real = real_path_of(normal);
  if (real.empty() || !scope_.is_below_root(real)) return {"", "", "the file lies outside the application's data folder"};
  if (!inside_own_pack(normal, real, scope_.root())) return {"", "", "the file lies outside its pack's folder"};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(real, ec)) return {"", "", "no such file"};
  if (!served_extension(real)) return {"", "", "only pictures and audio clips are served"};
  // Whatever its name, a file the engine would decode into gigabytes is not served at all.
  if (const auto size = picture_size_of_file(real.string()); size && is_too_large_to_show(*size)) {
    return {"", "", "the picture is too large to show"};
  }
  return {real.string(), std::string(content_type_for_path(real.string())), ""};
}

void LocalFileServer::serve(std::unique_ptr<platform::SchemeRequest> request) const {
  // The engine names no frame for a picture's request, only the view: it must show an app page.
  if (!is_builtin_page(request->page_uri())) {
    request->refuse("local files are served only to the application's own pages");
    return;
  }
  const auto decision = decide(request->path());
  if (decision.real_path.empty()) {
    request->refuse(decision.refusal);
    return;
  }
  request->respond_with_file(decision.real_path, decision.content_type,
                             {{"X-Content-Type-Options", "nosniff"},
                              {"Access-Control-Allow-Origin", std::string(kPageOrigin)},
                              {"Cache-Control", "no-cache"}});
}

}  // namespace nx
