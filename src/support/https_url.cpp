/*
 * Parses a link from left to right over a stripped copy of the text and builds a normalised href
 * from the pieces. Scheme, host and port can each refuse the link, and a refusal ends the parse
 * with no value. Path, query and fragment are not refused: bytes outside their allowed set are
 * percent-encoded, and dot segments are resolved. The href is therefore put together only from
 * checked or encoded parts, in printable ASCII. A separate test compares a parsed host with a
 * domain.
 */
#include "support/https_url.hpp"

#include <cstdint>
#include <vector>

#include "support/utf8.hpp"

namespace nx {
namespace {

constexpr std::string_view kScheme = "https";
constexpr unsigned kDefaultPort = 443;
constexpr unsigned kMaxPort = 65535;
// The DNS limits for one label and for a whole name.
constexpr std::size_t kMaxLabel = 63;
constexpr std::size_t kMaxHost = 253;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_slash(char c) { return c == '/' || c == '\\'; }  // a special scheme reads "\" as "/"

// Expects a character that is_hex has accepted; another one gives a meaningless number.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  return to_lower(c) - 'a' + 10;
}

// Leading and trailing C0 controls and spaces go; tabs and line breaks go from everywhere.
std::string strip_input(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string out;
  for (const char c : text.substr(begin, end - begin)) {
    // Done before the parse, so "exa\tmple.com" is judged as "example.com".
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

enum class Part { Path, Query, Fragment };

bool must_encode(unsigned char c, Part part) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (part) {
    case Part::Fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case Part::Query:  // the special-query set
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    case Part::Path:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '^' || c == '`' ||
             c == '{' || c == '}';
  }
  return true;
}

void append_encoded(std::string& out, char c, Part part) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  // "%" is in none of the sets, so escapes already in the link pass through and are not encoded
  // twice.
  if (!must_encode(byte, part)) {
    out += c;
    return;
  }
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An incomplete or malformed escape is copied as it stands; in a host its "%" then fails the
    // label check.
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Only `text` is lowered, so `lower` must already be in lower case.
bool equals_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (to_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

bool is_single_dot(std::string_view segment) { return segment == "." || equals_lower(segment, "%2e"); }

bool is_double_dot(std::string_view segment) {
  return segment == ".." || equals_lower(segment, ".%2e") || equals_lower(segment, "%2e.") ||
         equals_lower(segment, "%2e%2e");
}

// The standard reads a last label of digits, or of "0x" and hex digits, as an IPv4 address.
bool reads_as_number(std::string_view label) {
  // A bare "0x" counts as a number too, as no digit is left to refuse it. The host is lowered
  // before this call, so "0X" needs no case of its own.
  const bool hex = label.starts_with("0x");
  if (hex) label.remove_prefix(2);
  else if (label.empty()) return false;
  for (const char c : label) {
    if (hex ? !is_hex(c) : !is_digit(c)) return false;
  }
  return true;
}

bool is_plain_label(std::string_view label) {
  if (label.empty() || label.size() > kMaxLabel) return false;
  if (label.front() == '-' || label.back() == '-' || label.starts_with("xn--")) return false;
  for (const char c : label) {
    if (!is_alpha(c) && !is_digit(c) && c != '-') return false;
  }
  return true;
}

std::optional<std::string> parse_host(std::string_view raw) {
  if (raw.empty() || raw.front() == '[') return std::nullopt;  // IPv6 never names a domain
  // Decoding comes before the checks, so they see the final name: "ex%61mple.com" is read as
  // "example.com", while an encoded "/" turns into a real one and is refused as a label character.
  std::string host = percent_decode(raw);
  for (char& c : host) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    c = to_lower(c);
  }
  if (host.size() > kMaxHost) return std::nullopt;
  std::string_view rest = host;
  std::string_view last;
  // Checks label by label and leaves the last one in `last` for the number test. "a.com." ends
  // with an empty label and is refused.
  while (true) {
    const auto dot = rest.find('.');
    last = rest.substr(0, dot);
    if (!is_plain_label(last)) return std::nullopt;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (reads_as_number(last)) return std::nullopt;
  return host;
}

// An empty text means no port; so does the scheme's own.
std::optional<std::string> parse_port(std::string_view raw) {
  unsigned value = 0;
  for (const char c : raw) {
    if (!is_digit(c)) return std::nullopt;
    // The limit is tested after each digit, so value never exceeds 655359 and cannot overflow,
    // however long the digits run. Leading zeros vanish: "0443" is 443 and gives no port.
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > kMaxPort) return std::nullopt;
  }
  if (raw.empty() || value == kDefaultPort) return std::string();
  return std::to_string(value);
}

}  // namespace

std::optional<HttpsUrl> parse_https_url(std::string_view text) {
  // Later steps encode byte by byte and would carry broken sequences into the href as escapes, so
  // invalid text is refused first.
  if (!is_valid_utf8(text)) return std::nullopt;
  const std::string input = strip_input(text);
  const std::string_view s = input;

  // Scheme: a letter, then letters, digits, "+", "-" or "."; without one the text is relative,
  // and with no base to resolve against it does not parse.
  const auto colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(s[0])) return std::nullopt;
  for (const char c : s.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  if (!equals_lower(s.substr(0, colon), kScheme)) return std::nullopt;

  // Any run of slashes after the scheme; then the authority up to the path, query or fragment.
  std::size_t at = colon + 1;
  while (at < s.size() && is_slash(s[at])) ++at;
  std::size_t end = at;
  while (end < s.size() && !is_slash(s[end]) && s[end] != '?' && s[end] != '#') ++end;
  const std::string_view authority = s.substr(at, end - at);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  const auto port_colon = authority.find(':');
  const auto host = parse_host(authority.substr(0, port_colon));
  if (!host) return std::nullopt;
  const auto port = parse_port(port_colon == std::string_view::npos ? "" : authority.substr(port_colon + 1));
  if (!port) return std::nullopt;

  // Path: segments split at either slash; "." and ".." (also percent-encoded) are resolved.
  std::vector<std::string> segments;
  std::string segment;
  at = end;
  if (at < s.size() && is_slash(s[at])) ++at;
  while (true) {
    // The end of the path is handled as one more separator, so the last segment goes through the
    // same rules. With no path at all, one empty segment is stored and the href ends in "/".
    const bool last = at >= s.size() || s[at] == '?' || s[at] == '#';
    if (last || is_slash(s[at])) {
      if (is_double_dot(segment)) {
        if (!segments.empty()) segments.pop_back();
        // A dot segment at the end leaves an empty segment to keep the trailing slash: "/a/b/.."
        // drops "b" and becomes "/a/". Extra ".." segments at the root have no effect.
        if (last) segments.emplace_back();
      } else if (!is_single_dot(segment)) {
        segments.push_back(segment);
      } else if (last) {
        segments.emplace_back();
      }
      segment.clear();
      if (last) break;
    } else {
      // Encoding leaves "%2e" unchanged, so the dot tests above still recognise it.
      append_encoded(segment, s[at], Part::Path);
    }
    ++at;
  }

  HttpsUrl url{*host, "https://" + *host};
  if (!port->empty()) url.href += ":" + *port;
  for (const auto& part : segments) url.href += "/" + part;
  // `at` stands on the "?", the "#" or the end, where the path loop stopped.
  if (at < s.size() && s[at] == '?') {
    url.href += '?';
    for (++at; at < s.size() && s[at] != '#'; ++at) append_encoded(url.href, s[at], Part::Query);
  }
  if (at < s.size() && s[at] == '#') {
    url.href += '#';
    for (++at; at < s.size(); ++at) append_encoded(url.href, s[at], Part::Fragment);
  }
  return url;
}

bool is_host_within(std::string_view host, std::string_view domain) {
  // Without this, an empty domain would match a host that ends in a dot.
  if (domain.empty()) return false;
  if (host == domain) return true;
  // The character before the suffix must be a dot: "notexample.com" ends with "example.com" but
  // has "t" at index 2, so it is not within it.
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

}  // namespace nx
