// What a pack download accepts: the pack id, the service's base URL and the two package headers,
// and the fixed sentences a failed download answers (the cause below is never appended).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/app_local_data.hpp"
#include "support/result.hpp"

namespace nx::pack_download {

namespace text {
inline constexpr std::string_view kInvalidPack = "The selected quiz pack is invalid.";
inline constexpr std::string_view kCannotConnect =
    "Could not connect to Noggintrix. Check your internet connection and try again.";
inline constexpr std::string_view kNoHttpLibrary =
    "The quiz pack could not be downloaded because the system library libcurl (libcurl.so.4) could not be "
    "loaded. Install libcurl and restart Noggintrix.";
inline constexpr std::string_view kUnavailable = "The published quiz file is currently unavailable.";
inline constexpr std::string_view kNotDownloaded = "The quiz pack could not be downloaded. Please try again.";
inline constexpr std::string_view kNoChecksum = "The server did not provide a valid package checksum.";
inline constexpr std::string_view kNoVersion = "The server did not provide a valid package version.";
inline constexpr std::string_view kNoStorage = "Failed to locate local application storage.";
inline constexpr std::string_view kNoFolder = "Failed to prepare the package download folder.";
inline constexpr std::string_view kNoStagingFile = "Failed to create the temporary package file.";
inline constexpr std::string_view kInterrupted = "The quiz pack download was interrupted.";
inline constexpr std::string_view kNotSaved = "The quiz pack could not be saved locally.";
inline constexpr std::string_view kNotCompleted = "The quiz pack could not be completed locally.";
inline constexpr std::string_view kIntegrity = "The downloaded quiz pack failed its integrity check.";
inline constexpr std::string_view kNotPrepared = "The verified quiz pack could not be prepared for installation.";
}  // namespace text

// NX_SERVER_URL without its trailing "/"s, read now; the built-in default when it is unset or
// not UTF-8. A value of only "/" gives "", which no request can reach.
std::string server_base_url(const EnvLookup& env);

// 1 to 64 of a-z 0-9 "-", no "-" first, last or twice in a row: safe unescaped in a URL path and
// in a file name.
bool is_valid_pack_id(std::string_view id);
// The header value when it is exactly 64 hexadecimal digits (either case).
std::optional<std::string> is_sha256_hex(const std::optional<std::string>& value);
// The header value when it is 1 to 40 of A-Z a-z 0-9 . _ -
std::optional<std::string> is_valid_package_version(const std::optional<std::string>& value);

// The checksum lower-cased, or the checksum sentence.
Result<std::string> require_package_checksum(const std::optional<std::string>& checked);
Result<std::string> require_package_version(const std::optional<std::string>& checked);
Result<std::string> local_storage_error(const std::optional<std::string>& data_dir);

}  // namespace nx::pack_download
