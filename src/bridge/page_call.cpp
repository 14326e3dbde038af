#include "bridge/page_call.hpp"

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

}  // namespace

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
    const auto encoded = request.header(call_headers::kArgs).value_or("");
    auto decoded = percent_decode(encoded);
    if (!decoded) return fail("the page call's arguments are not valid: " + decoded.error());
    auto args = parse_args_object(*decoded);
    if (!args) return std::unexpected(args.error());
    call.args = std::move(*args);
    call.body = std::move(request.body);
  } else {
    return fail("the page call has an unknown content type: " + content_type);
  }
  return call;
}

}  // namespace nx
