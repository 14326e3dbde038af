// The two transports of page calls: requests of the nxipc scheme and, as a fallback, script
// messages. Both end in route_page_call; answers always leave from the main thread.
#pragma once

#include <memory>
#include <vector>

#include "bridge/call_router.hpp"
#include "platform/platform.hpp"

namespace nx {

inline constexpr std::string_view kPageOrigin = "noggintrix://localhost";

bool is_builtin_page(std::string_view page_uri);
// An Origin header that names the app's pages, exactly.
bool is_app_origin(const std::optional<std::string>& origin);

inline constexpr std::string_view kForeignOriginText = "the page call comes from a page of another origin";

// A call sent as JSON text ({operation, args, callback, error, key, bytes?}) by the fallback
// channel and the descriptor road.
Result<PageCall> parse_message_call(std::string_view json);

class PageCallEndpoint {
 public:
  explicit PageCallEndpoint(const RouterEnv& router) : router_(router) {}

  void on_request(std::unique_ptr<platform::SchemeRequest> request);
  void on_script_message(platform::ScriptMessage message);
  // The descriptor road: a read is answered with the open file, a write's bytes come mapped.
  void on_byte_call(platform::ByteCall message);

 private:
  void on_body(const std::shared_ptr<platform::SchemeRequest>& request, std::string body);
  const RouterEnv& router_;
  // Calls with a wrong key are never answered; they are kept so the engine never sees them end.
  std::vector<std::shared_ptr<platform::SchemeRequest>> dropped_;
};

}  // namespace nx
