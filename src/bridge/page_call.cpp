#include "bridge/page_call.hpp"

#include <charconv>
#include <limits>

#include "support/percent.hpp"

namespace nx {
namespace {

bool content_type_is(std::string_view value, std::string_view expected) {
  const auto semicolon = value.find(';');
  std::string_view bare = value.substr(0, semicolon);
  while (!bare.empty() && bare.back() == ' ') bare.remove_suffix(1);
  return bare == expected;
}

Result<nlohmann::json> parse_args_object(std::string_view text) {
  if (text.empty()) return nlohmann::json::object();
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return fail("the page call's arguments are not valid JSON");
  if (parsed.is_null()) return nlohmann::json::object();
  if (!parsed.is_object()) return fail("the page call's arguments are not a JSON object");
  return parsed;
}

// The boundary parameter of a multipart content type, unquoted; empty when there is none.
std::string form_boundary(std::string_view content_type) {
  constexpr std::string_view kParam = "boundary=";
  const auto at = content_type.find(kParam);
  if (at == std::string_view::npos) return {};
  std::string_view value = content_type.substr(at + kParam.size());
  value = value.substr(0, value.find(';'));
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// The bytes of a form of exactly one part. A file the user picked travels this way: the engine
// then reads it from the disk in the host's own process instead of handing it to the page.
Result<std::string> form_part_bytes(std::string_view content_type, std::string body) {
  const std::string kUnreadable = "the page call's form body cannot be read";
  const std::string boundary = form_boundary(content_type);
  if (boundary.empty()) return fail("the page call's form body has no boundary");
  const std::string opening = "--" + boundary + "\r\n";
  const std::string closing = "\r\n--" + boundary + "--\r\n";
  if (!body.starts_with(opening) || !body.ends_with(closing)) return fail(kUnreadable);
  const auto headers_end = body.find("\r\n\r\n", opening.size() - 2);
  if (headers_end == std::string::npos) return fail(kUnreadable);
  const auto start = headers_end + 4;
  const auto end = body.size() - closing.size();
  if (start > end) return fail(kUnreadable);
  // The engine picks a boundary no part holds: finding it inside means a second part.
  if (std::string_view(body).substr(start, end - start).find("\r\n--" + boundary) != std::string_view::npos) {
    return fail(kUnreadable);
  }
  body.erase(end);
  body.erase(0, start);
  return body;
}

/** The named arguments of a call whose body carries bytes. */
Result<nlohmann::json> header_args(const RawPageRequest& request) {
  auto decoded = percent_decode(request.header(call_headers::kArgs).value_or(""));
  if (!decoded) return fail("the page call's arguments are not valid: " + decoded.error());
  return parse_args_object(*decoded);
}

}  // namespace

std::size_t body_limit(const std::function<std::optional<std::string>(std::string_view name)>& header) {
  constexpr std::size_t kFraming = 64 * 1024;
  if (!content_type_is(header("Content-Type").value_or(""), "multipart/form-data")) return std::numeric_limits<std::size_t>::max();
  const std::string size = header(call_headers::kPartSize).value_or("");
  std::size_t part = 0;
  const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), part);
  if (error != std::errc() || end != size.data() + size.size() || part > std::numeric_limits<std::size_t>::max() - kFraming) return kFraming;
  return part + kFraming;
}

Result<PageCall> parse_page_request(RawPageRequest request) {
  if (request.method != "POST") return fail("the page call must be a POST request, not " + std::string(request.method));
  PageCall call;
  if (request.path.size() < 2 || request.path.front() != '/') return fail("the page call names no operation");
  auto operation = percent_decode(request.path.substr(1));
  if (!operation) return fail("the page call's operation name is not valid: " + operation.error());
  call.operation = std::move(*operation);

  auto callback = request.header(call_headers::kCallback);
  auto error = request.header(call_headers::kError);
  if (!callback || !error || callback->empty() || error->empty()) {
    return fail("the page call has no callback identifier");
  }
  auto key = request.header(call_headers::kCallKey);
  if (!key || key->empty()) return fail("the page call has no call key");
  call.callback_id = std::move(*callback);
  call.error_id = std::move(*error);
  call.call_key = std::move(*key);

  const std::string content_type = request.header("Content-Type").value_or("");
  if (content_type_is(content_type, "application/json")) {
    auto args = parse_args_object(request.body);
    if (!args) return std::unexpected(args.error());
    call.args = std::move(*args);
  } else if (content_type_is(content_type, "application/octet-stream")) {
    // Bytes travel as the body; the named arguments ride in a header.
    auto args = header_args(request);
    if (!args) return std::unexpected(args.error());
    call.args = std::move(*args);
    call.body = std::move(request.body);
  } else if (content_type_is(content_type, "multipart/form-data")) {
    auto args = header_args(request);
    if (!args) return std::unexpected(args.error());
    // The engine leaves out a picked file it can no longer read, and reads whatever the file
    // holds now: only the size the page was shown at the pick is taken.
    const std::string changed = "the picked file cannot be read whole: it is no longer the size it was when it was picked";
    if (request.body.size() > body_limit(request.header)) return fail(changed);
    auto bytes = form_part_bytes(content_type, std::move(request.body));
    if (!bytes) return std::unexpected(bytes.error());
    if (request.header(call_headers::kPartSize).value_or("") != std::to_string(bytes->size())) return fail(changed);
    call.args = std::move(*args);
    call.body = std::move(*bytes);
  } else {
    return fail("the page call has an unknown content type: " + content_type);
  }
  return call;
}

}  // namespace nx
