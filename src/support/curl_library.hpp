// libcurl, loaded at the first download instead of with the program: it and the TLS libraries
// it links weigh ~4 MB of the host's memory that no start needs. <curl/curl.h> gives the types
// only; the functions are resolved from the loaded library.
#pragma once

#include <curl/curl.h>

#include <optional>

namespace nx {

struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_free) free;

  // The library of that file name with every function above, or nothing when it cannot be loaded
  // or lacks one of them. A loaded library stays for the life of the process.
  static std::optional<CurlLibrary> load(const char* file_name);
};

// The process's libcurl, loaded and globally set up by the first call on any thread; null when
// it cannot be loaded, at that call and every later one.
const CurlLibrary* curl_library();

}  // namespace nx
