#include "support/curl_library.hpp"

#include <dlfcn.h>

namespace nx {
namespace {

// The name libcurl's runtime package installs: the OpenSSL build, the one the headers describe.
constexpr const char* kFileName = "libcurl.so.4";

template <typename Function>
bool resolve(void* handle, const char* name, Function& out) {
  out = reinterpret_cast<Function>(::dlsym(handle, name));
  return out != nullptr;
}

}  // namespace

std::optional<CurlLibrary> CurlLibrary::load(const char* file_name) {
  void* handle = ::dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::nullopt;
  CurlLibrary lib{};
  const bool complete = resolve(handle, "curl_global_init", lib.global_init) &&
                        resolve(handle, "curl_easy_init", lib.easy_init) &&
                        resolve(handle, "curl_easy_setopt", lib.easy_setopt) &&
                        resolve(handle, "curl_easy_perform", lib.easy_perform) &&
                        resolve(handle, "curl_easy_cleanup", lib.easy_cleanup) &&
                        resolve(handle, "curl_url", lib.url) && resolve(handle, "curl_url_set", lib.url_set) &&
                        resolve(handle, "curl_url_get", lib.url_get) &&
                        resolve(handle, "curl_url_cleanup", lib.url_cleanup) && resolve(handle, "curl_free", lib.free);
  if (!complete) {
    ::dlclose(handle);
    return std::nullopt;
  }
  return lib;  // the handle is never closed: a library with global set-up is not unloaded safely
}

const CurlLibrary* curl_library() {
  // A static's initialisation runs once, and other threads wait for it.
  static const std::optional<CurlLibrary> loaded = [] {
    auto lib = CurlLibrary::load(kFileName);
    if (lib) lib->global_init(CURL_GLOBAL_DEFAULT);
    return lib;
  }();
  return loaded ? &*loaded : nullptr;
}

}  // namespace nx
