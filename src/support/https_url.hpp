// Reads an absolute https link the way the WHATWG URL Standard does, so that what we check is
// what a browser would open; callers hand on the serialisation, never the text they were given.
// Narrower than the standard wherever a person could misread a link: no user information, no IP
// addresses, and host labels only of ASCII letters, digits and inner hyphens (no IDNA, no "xn--",
// no empty label, so no trailing dot). Such links are refused, never rewritten.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nx {

struct HttpsUrl {
  std::string host;  // lower case
  std::string href;  // the serialisation
};

std::optional<HttpsUrl> parse_https_url(std::string_view text);

// True when host is domain itself or a subdomain of it ("a.b.domain"); both lower case.
bool is_host_within(std::string_view host, std::string_view domain);

}  // namespace nx
