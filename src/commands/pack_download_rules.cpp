/*
 * Checks the text a download is built from and gives failures of the package headers and the
 * storage folder their fixed sentences. The header checks hand the value back or give nullopt, and
 * the require_ functions turn that nullopt into the error, so a missing header and a malformed one
 * read the same. Nothing is kept between calls.
 */
#include "commands/pack_download_rules.hpp"

#include <algorithm>

#include "app/identity.hpp"
#include "support/utf8.hpp"

namespace nx::pack_download {
namespace {

bool is_lower_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_version_char(char c) {
  return is_lower_alnum(c) || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' || c == '-';
}

}  // namespace

// The transfer appends a path beginning with "/" to the result, so one left at the end would
// double.
std::string server_base_url(const EnvLookup& env) {
  auto value = env("NX_SERVER_URL");
  if (!value || !is_valid_utf8(*value)) return std::string(identity::kDefaultServerUrl);
  while (!value->empty() && value->back() == '/') value->pop_back();
  return *value;
}

bool is_valid_pack_id(std::string_view id) {
  // Emptiness is tested first because front() and back() are undefined on an empty string.
  if (id.empty() || id.size() > 64 || id.front() == '-' || id.back() == '-') return false;
  if (id.find("--") != std::string_view::npos) return false;
  return std::ranges::all_of(id, [](char c) { return is_lower_alnum(c) || c == '-'; });
}

std::optional<std::string> is_sha256_hex(const std::optional<std::string>& value) {
  if (!value || value->size() != 64 || !std::ranges::all_of(*value, is_hex)) return std::nullopt;
  return value;
}

std::optional<std::string> is_valid_package_version(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->size() > 40 || !std::ranges::all_of(*value, is_version_char)) {
    return std::nullopt;
  }
  return value;
}

Result<std::string> require_package_checksum(const std::optional<std::string>& checked) {
  if (!checked) return fail(std::string(text::kNoChecksum));
  std::string lower = *checked;
  // The transfer compares this text with its computed digest character by character, so "AB12" has
  // to become "ab12" here.
  std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'F' ? char(c + 32) : c; });
  return lower;
}

Result<std::string> require_package_version(const std::optional<std::string>& checked) {
  if (!checked) return fail(std::string(text::kNoVersion));
  return *checked;
}

Result<std::string> local_storage_error(const std::optional<std::string>& data_dir) {
  if (!data_dir) return fail(std::string(text::kNoStorage));
  return *data_dir;
}

}  // namespace nx::pack_download
