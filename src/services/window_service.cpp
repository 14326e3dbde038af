/*
 * Answers the page's "window." calls for listing, showing, focusing and creating windows. Show and
 * focus reply with the window system's own result. Creation replies first, then reserves the label
 * in registry_ and opens the window in a posted task, so its later failures travel as events.
 */
#include "services/window_service.hpp"

#include "bridge/args.hpp"
#include "bridge/page_call_endpoint.hpp"

namespace nx {
namespace {

int size_option(const nlohmann::json& args, const char* key, int fallback) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  return v >= 1 && v <= 16384 ? static_cast<int>(v) : fallback;
}

}  // namespace

std::string WindowService::builtin_page_url(const std::string& url) {
  const std::string origin = std::string(kPageOrigin) + "/";
  if (url.starts_with(origin)) return url;
  // Anything with a scheme of its own, or a network path, is not a built-in page.
  const auto first = url.find_first_of(":/?#");
  // Only a colon that comes before any slash, query or fragment marks a scheme: "mailto:x" is
  // refused, but "a.html?t=1:2" passes because "?" is found first.
  if (url.starts_with("//") || (first != std::string::npos && url[first] == ':')) return "";
  return origin + (url.starts_with("/") ? url.substr(1) : url);
}

bool WindowService::handle(const PageCall& call, const CallOrigin&, const CallReply& reply) {
  const std::string& op = call.operation;
  if (op == "window.getAll") {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& label : registry_.labels()) list.push_back({{"label", label}});
    reply.succeed(list);
    return true;
  }
  if (op == "window.create") {
    create(call, reply);
    return true;
  }
  if (op != "window.show" && op != "window.setFocus") return false;
  auto label = read_string_arg(call.args, "label", op);
  if (!label) {
    reply.fail(label.error());
    return true;
  }
  auto done = op == "window.show" ? windows_->show_window(*label) : windows_->focus_window(*label);
  if (done) reply.succeed(nullptr);
  else reply.fail(done.error());
  return true;
}

void WindowService::create(const PageCall& call, const CallReply& reply) {
  auto label = read_string_arg(call.args, "label", call.operation);
  if (!label) {
    reply.fail(label.error());
    return;
  }
  const auto report = [this, label = *label](const std::string& error) {
    events_.emit("window-error", {{"label", label}, {"error", error}});
  };
  // Success here means only that a label was given. Every later problem goes through report, as
  // the call is already answered.
  reply.succeed(nullptr);
  if (registry_.contains(*label)) {
    report("a window with the label " + *label + " already exists");
    return;
  }
  platform::WindowSpec spec{.label = *label,
                            .title = optional_string_arg(call.args, "title"),
                            .url = builtin_page_url(optional_string_arg(call.args, "url")),
                            .width = size_option(call.args, "width", 800),
                            .height = size_option(call.args, "height", 600),
                            .resizable = optional_flag_arg(call.args, "resizable", true),
                            .accepts_file_drops = false};
  if (spec.url.empty()) {
    report("only built-in pages can be opened in a window");
    return;
  }
  // Reserved now so a second request for the same label is refused; opened on a later turn.
  registry_.add(*label);
  // The closure holds its own spec and report, since call and reply may be gone by then. A failed
  // creation releases the label, so the page can try it again.
  windows_->post_to_main([this, spec, report] {
    if (auto created = windows_->create_window(spec); !created) {
      registry_.remove(spec.label);
      report(created.error());
    }
  });
}

}  // namespace nx
