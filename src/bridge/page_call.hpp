// One call from the page to the host, as read from a request of the page-to-host scheme, and
// the one answer it gets.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "support/byte_view.hpp"
#include "support/result.hpp"
#include "support/unique_fd.hpp"

namespace nx {

// Names of the request and answer headers; the bridge page script uses the same names.
namespace call_headers {
inline constexpr std::string_view kCallback = "Nx-Callback";
inline constexpr std::string_view kError = "Nx-Error";
inline constexpr std::string_view kCallKey = "Nx-Call-Key";
inline constexpr std::string_view kArgs = "Nx-Args";
inline constexpr std::string_view kOutcome = "Nx-Outcome";
inline constexpr std::string_view kPartSize = "Nx-Part-Size";
}  // namespace call_headers

struct PageCall {
  std::string operation;   // a host command ("get_diagnostics") or a dotted bridge operation ("fs.readFile")
  nlohmann::json args = nlohmann::json::object();
  std::string body;        // raw bytes, for operations that carry a file's bytes
  std::string callback_id;
  std::string error_id;
  std::string call_key;
  // The descriptor road: a write's bytes arrive mapped instead of in `body`, and a read may be
  // answered with the open file instead of its bytes.
  std::shared_ptr<const ByteView> mapped_body = nullptr;
  bool answer_with_file = false;
};

// Where a call came from: permission grants depend on both.
struct CallOrigin {
  bool from_builtin_page = false;
  std::string window_label;
};

struct RawPageRequest {
  std::string_view method;
  std::string_view path;  // the request path, percent-encoded, starting with "/"
  std::function<std::optional<std::string>(std::string_view name)> header;
  std::string body;
};

Result<PageCall> parse_page_request(RawPageRequest request);

// The most bytes of a request's body worth reading: a form's part of the size the page names and
// its framing. A picked file that never ends (a device, a pipe) is cut there and refused.
std::size_t body_limit(const std::function<std::optional<std::string>(std::string_view name)>& header);

struct Reply {
  bool ok = true;
  bool is_bytes = false;
  std::string body;  // JSON text, or raw bytes when is_bytes
  std::shared_ptr<UniqueFd> file = nullptr;  // when set, the answer's bytes are this open file's contents

  // Text that is not UTF-8 (a file name, an OS message) goes out with U+FFFD instead of failing.
  static std::string json_text(const nlohmann::json& v) {
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  static Reply value(const nlohmann::json& v) { return {true, false, json_text(v)}; }
  static Reply error(std::string_view text) { return {false, false, json_text(std::string(text))}; }
  static Reply bytes(std::string data) { return {true, true, std::move(data)}; }
  static Reply open_file(UniqueFd fd) { return {true, true, {}, std::make_shared<UniqueFd>(std::move(fd))}; }
};

// Answers one page call exactly once; copies share the same call, so a task can carry one.
class CallReply {
 public:
  using Sink = std::function<void(Reply)>;
  explicit CallReply(Sink sink) : state_(std::make_shared<State>(State{std::move(sink), false})) {}

  void send(Reply reply) const {
    if (state_->answered) return;
    state_->answered = true;
    state_->sink(std::move(reply));
  }
  void succeed(const nlohmann::json& v) const { send(Reply::value(v)); }
  void fail(std::string_view text) const { send(Reply::error(text)); }
  bool answered() const { return state_->answered; }

 private:
  struct State {
    Sink sink;
    bool answered;
  };
  std::shared_ptr<State> state_;
};

}  // namespace nx
