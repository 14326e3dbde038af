/*
 * Turns incoming page messages into a PageCall, hands it to route_page_call and carries the Reply
 * back in the shape its transport expects. A scheme request passes an origin check, gets an
 * immediate answer if it is a preflight, and otherwise has its body read before parse_page_request
 * sees it. The script and byte channels share parse_message_call and judge the sender by its page
 * address instead. Each answer closure owns what it needs to respond, so a handler can return
 * before its call is answered.
 */
#include "bridge/page_call_endpoint.hpp"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace nx {
namespace {

// With 256 requests held, the next dropped one pushes out the oldest, so the list stays bounded.
constexpr std::size_t kMaxDroppedKept = 256;

std::vector<std::pair<std::string, std::string>> cors_headers() {
  return {{"Access-Control-Allow-Origin", std::string(kPageOrigin)},
          {"Access-Control-Expose-Headers", std::string(call_headers::kOutcome)},
          {"Cache-Control", "no-store"}};
}

// A failed call leaves the status as constructed; the page tells failure from success by the
// Nx-Outcome header, which cors_headers must expose for its script to read.
platform::Response to_response(const Reply& reply) {
  platform::Response response;
  response.content_type = reply.is_bytes ? "application/octet-stream" : "application/json";
  response.headers = cors_headers();
  response.headers.emplace_back(call_headers::kOutcome, reply.ok ? "ok" : "error");
  response.body = reply.body;
  return response;
}

platform::Response preflight_response() {
  platform::Response response;
  response.status = 204;
  response.content_type = "text/plain";
  response.headers = cors_headers();
  response.headers.emplace_back("Access-Control-Allow-Methods", "POST");
  // A request header missing from this list makes the browser stop the real call after the
  // preflight, so a new header that the page sends must be added here too.
  response.headers.emplace_back("Access-Control-Allow-Headers",
                                "Content-Type, Nx-Callback, Nx-Error, Nx-Call-Key, Nx-Args, Nx-Part-Size");
  response.headers.emplace_back("Access-Control-Max-Age", "86400");
  return response;
}

// The allowed origin stays kPageOrigin here as well, so the browser keeps this answer's text from
// the foreign page's script.
platform::Response foreign_origin_response() {
  platform::Response response = to_response(Reply::error(kForeignOriginText));
  response.status = 403;
  return response;
}

}  // namespace

// A missing Origin counts as foreign, and so does one with a trailing slash.
bool is_app_origin(const std::optional<std::string>& origin) { return origin && *origin == kPageOrigin; }

bool is_builtin_page(std::string_view page_uri) {
  return page_uri.starts_with(kPageOrigin) && page_uri.size() > kPageOrigin.size() && page_uri[kPageOrigin.size()] == '/';
}

void PageCallEndpoint::on_request(std::unique_ptr<platform::SchemeRequest> request) {
  std::shared_ptr<platform::SchemeRequest> shared(std::move(request));
  // The engine sets Origin to the frame that makes the call; the view's address says nothing
  // about a frame inside it.
  if (!is_app_origin(shared->header("Origin"))) {
    shared->respond(foreign_origin_response());
    return;
  }
  if (shared->method() == "OPTIONS") {
    shared->respond(preflight_response());
    return;
  }
  // A picked file's body is read from the disk as it arrives: the main loop goes on meanwhile.
  const auto limit = body_limit([&](std::string_view name) { return shared->header(name); });
  // The closure shares ownership of the request until the body arrives, but holds the endpoint by
  // plain pointer, so the endpoint must outlive pending reads.
  shared->take_body(limit, [this, shared](std::string body) { on_body(shared, std::move(body)); });
}

void PageCallEndpoint::on_body(const std::shared_ptr<platform::SchemeRequest>& shared, std::string body) {
  // RawPageRequest only views the method and path, so these strings must live until parsing ends.
  const std::string method = shared->method();
  const std::string path = shared->path();
  auto call = parse_page_request({.method = method,
                                  .path = path,
                                  .header = [&](std::string_view name) { return shared->header(name); },
                                  .body = std::move(body)});
  if (!call) {
    shared->respond(to_response(Reply::error(call.error())));
    return;
  }
  // The origin is marked built-in without another test because on_request has already turned away
  // other origins.
  const CallOrigin origin{true, shared->window_label()};
  CallReply reply([shared](Reply answer) { shared->respond(to_response(answer)); });
  if (!route_page_call(router_, *call, origin, reply)) {
    if (dropped_.size() >= kMaxDroppedKept) dropped_.erase(dropped_.begin());
    dropped_.push_back(std::move(shared));
  }
}

void PageCallEndpoint::on_script_message(platform::ScriptMessage message) {
  const auto answer = [reply = message.reply](const Reply& r) {
    nlohmann::json out = {{"ok", r.ok}};
    if (r.is_bytes) {
      out["bytes"] = std::vector<std::uint8_t>(r.body.begin(), r.body.end());
    } else {
      // The body is already JSON text; parsing it nests the value itself, where assigning the
      // string would encode it twice.
      out["value"] = nlohmann::json::parse(r.body);
    }
    reply(out.dump());
  };
  auto call = parse_message_call(message.json);
  if (!call) {
    answer(Reply::error(call.error()));
    return;
  }
  const CallOrigin origin{is_builtin_page(message.page_uri), message.window_label};
  // A dropped call simply never calls back; the engine keeps the reply pending.
  route_page_call(router_, *call, origin, CallReply(answer));
}

// Malformed JSON, a missing operation or a field of the wrong type all end in the one catch below.
// Absent args become an empty object, but an explicit null is refused.
Result<PageCall> parse_message_call(std::string_view json) {
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  PageCall call;
  try {
    if (!parsed.is_object()) throw std::invalid_argument("not an object");
    call.operation = parsed.at("operation").get<std::string>();
    call.args = parsed.value("args", nlohmann::json::object());
    call.callback_id = parsed.value("callback", "");
    call.error_id = parsed.value("error", "");
    call.call_key = parsed.value("key", "");
    if (const auto bytes = parsed.find("bytes"); bytes != parsed.end() && bytes->is_array()) {
      for (const auto& b : *bytes) call.body.push_back(static_cast<char>(b.get<std::uint8_t>()));
    }
  } catch (const std::exception&) {
    return fail("the page call cannot be read");
  }
  if (!call.args.is_object()) return fail("the page call's arguments are not a JSON object");
  if (call.callback_id.empty() || call.error_id.empty()) return fail("the page call has no callback identifier");
  if (call.call_key.empty()) return fail("the page call has no call key");
  return call;
}

void PageCallEndpoint::on_byte_call(platform::ByteCall message) {
  // For tests and benchmarks: which calls the road carried, and how they were answered.
  static const bool trace = std::getenv("NX_TRACE_BYTE_ROAD") != nullptr;
  auto call = parse_message_call(message.json);
  const auto answer = [reply = message.reply, op = call ? call->operation : std::string("?")](const Reply& r) {
    if (trace) std::fprintf(stderr, "byte-road %s %s %s\n", op.c_str(), r.ok ? "ok" : "error", r.file ? "file" : r.is_bytes ? "bytes" : "value");
    platform::ByteReply out;
    out.ok = r.ok;
    // The file must be tested first: Reply::open_file also sets is_bytes, with an empty body. The
    // descriptor is only lent, since the Reply still owns it.
    if (r.file) out.file = r.file->get();
    else if (r.is_bytes) out.bytes = r.body;
    else out.json = r.body;
    reply(out);
  };
  if (!call) {
    answer(Reply::error(call.error()));
    return;
  }
  call->mapped_body = std::move(message.bytes);
  call->answer_with_file = true;
  const CallOrigin origin{is_builtin_page(message.page_uri), message.window_label};
  // A dropped call is never answered here; the page falls back to the old road, which drops it too.
  route_page_call(router_, *call, origin, CallReply(answer));
}

}  // namespace nx
