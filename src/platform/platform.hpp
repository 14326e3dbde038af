// What the host needs of the window system and the web engine, and nothing more. Only
// platform/gtk/ implements it; nothing outside that folder names GTK or WebKit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/byte_view.hpp"
#include "support/result.hpp"

namespace nx::platform {

struct Response {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// One request of a custom scheme; answered exactly once, or kept unanswered on purpose.
class SchemeRequest {
 public:
  virtual ~SchemeRequest() = default;
  virtual std::string path() const = 0;  // percent-encoded, starting with "/"
  virtual std::string method() const = 0;
  virtual std::optional<std::string> header(std::string_view name) const = 0;
  // The request's body, handed over once read (possibly later, from the main loop); a read
  // that fails part-way hands over what came before, and one past `limit` bytes stops there.
  virtual void take_body(std::size_t limit, std::function<void(std::string)> done) = 0;
  virtual std::string page_uri() const = 0;      // the page of the web view that asked
  virtual std::string window_label() const = 0;  // "" when the view belongs to no window
  virtual void respond(Response response) = 0;
  // Streams a file from disk without reading it whole.
  virtual void respond_with_file(const std::string& path, std::string_view content_type,
                                 std::vector<std::pair<std::string, std::string>> headers) = 0;
  virtual void refuse(std::string_view reason) = 0;
};

using SchemeHandler = std::function<void(std::unique_ptr<SchemeRequest>)>;

// A message of the fallback page-call channel: its JSON text and a one-time reply.
struct ScriptMessage {
  std::string json;
  std::string page_uri;
  std::string window_label;
  std::function<void(std::string reply_json)> reply;
};

// The answer to a call of the descriptor road: a JSON value or error text, or bytes, either
// inline or as an open file (borrowed: the platform sends a duplicate).
struct ByteReply {
  bool ok = true;
  std::string json;  // empty when the answer is bytes
  std::string bytes;
  int file = -1;
};

// A call of the descriptor road, sent by the web-process extension of a built-in top frame: its
// JSON text as on the fallback channel, the bytes of a write, and a one-time reply.
struct ByteCall {
  std::string json;
  std::shared_ptr<const ByteView> bytes;
  std::string page_uri;
  std::string window_label;
  std::function<void(const ByteReply&)> reply;
};

struct Hooks {
  SchemeHandler page_file;   // noggintrix://
  SchemeHandler local_file;  // nxfile://
  SchemeHandler page_call;   // nxipc://
  std::function<void(ScriptMessage)> script_message;
  std::function<void(ByteCall)> byte_call;
  std::function<void(const std::string& label)> window_closed;
  // A view was kept from leaving the app's origin at its top level; the address goes elsewhere.
  std::function<void(const std::string& label, const std::string& uri)> navigation_refused;
  // Files dragged over a window that accepts drops: entering, leaving, dropped (absolute paths, in order).
  std::function<void(const std::string& label)> drag_entered;
  std::function<void(const std::string& label)> drag_left;
  std::function<void(const std::string& label, std::vector<std::string> paths)> files_dropped;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

// The picked path, or nullopt when the dialog was cancelled.
using PathCallback = std::function<void(std::optional<std::string>)>;

struct WindowSpec {
  std::string label;
  std::string title;
  std::string url;
  int width = 800;
  int height = 600;
  bool resizable = true;
  bool accepts_file_drops = false;
};

struct WindowSystemConfig {
  std::string product_name;              // message boxes and automation sessions name the app by it
  std::string data_dir;                  // the web view profile (local storage, IndexedDB)
  std::vector<std::string> page_scripts;  // injected at document start into built-in pages
  // Runs in the bridge's own script world of each built-in page's top frame, the only place
  // where the fallback message channel can be reached.
  std::string bridge_world_script;
  std::span<const std::uint8_t> default_icon_rgba;  // 32 x 32
  bool automation = false;
  Hooks hooks;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Runs the event loop; first_turn runs on its first turn. Returns once quit() is called.
  virtual void run(std::function<void()> first_turn) = 0;
  virtual void quit() = 0;
  // Starts loading a window's page before its window exists (before the loop runs, say);
  // create_window with the same label then shows that page.
  virtual Result<void> start_page(const WindowSpec& spec) = 0;
  virtual Result<void> create_window(const WindowSpec& spec) = 0;
  // Safe from any thread: the closure runs on the main loop.
  virtual void post_to_main(std::function<void()> work) = 0;
  // A non-modal message box; returns at once.
  virtual void show_message(std::string_view text) = 0;
  virtual Result<void> open_uri_with_default_handler(std::string_view uri) = 0;
  virtual void show_open_dialog(const std::string& title, const std::vector<FileFilter>& filters,
                                PathCallback done) = 0;
  // Asks before overwriting; appends the chosen filter's extension when the name has none.
  virtual void show_save_dialog(const std::string& title, const std::string& default_path,
                                const std::vector<FileFilter>& filters, PathCallback done) = 0;
  virtual Result<void> show_window(const std::string& label) = 0;
  virtual Result<void> focus_window(const std::string& label) = 0;
  virtual bool has_window(const std::string& label) const = 0;
  // Opens the print dialog of the window's page on a later loop turn; while one is open or
  // printing, a further request for that window is dropped.
  virtual Result<void> print_window(const std::string& label) = 0;
  // Closes the window on a later loop turn, or once its printing has ended.
  virtual Result<void> close_window(const std::string& label) = 0;
  // Runs script in the page of the window's web view; nothing is answered.
  virtual void run_page_script(const std::string& label, const std::string& script) = 0;
};

Result<std::unique_ptr<WindowSystem>> create_window_system(WindowSystemConfig config);

// Of `families` (font family names), those the web engine would draw with a font of their own;
// safe from any thread.
std::vector<std::string> installed_font_families(const std::vector<std::string>& families);

}  // namespace nx::platform
