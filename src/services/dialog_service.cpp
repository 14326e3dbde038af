/*
 * Answers the page calls dialog.message, dialog.open and dialog.save through the window system. A
 * message is answered at once, while the two file dialogs are answered from a shared callback that
 * gets the picked path or a cancellation. A picked path enters the file scope before the page
 * learns of it.
 */
#include "services/dialog_service.hpp"

#include "bridge/args.hpp"

namespace nx {
namespace {

// Entries that are not objects are skipped, as are extensions that are not non-empty strings:
// ["png", "", 5] leaves only png. A filter left without extensions is still passed on.
std::vector<platform::FileFilter> filters_of(const nlohmann::json& args) {
  std::vector<platform::FileFilter> filters;
  const auto it = args.find("filters");
  if (it == args.end() || !it->is_array()) return filters;
  for (const auto& f : *it) {
    if (!f.is_object()) continue;
    platform::FileFilter filter{optional_string_arg(f, "name"), {}};
    if (const auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
      for (const auto& e : *ext) {
        if (e.is_string() && !e.get<std::string>().empty()) filter.extensions.push_back(e.get<std::string>());
      }
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

bool DialogService::handle(const PageCall& call, const CallOrigin&, const CallReply& reply) {
  const std::string& op = call.operation;
  if (op == "dialog.message") {
    auto text = read_string_arg(call.args, "message", op);
    if (!text) {
      reply.fail(text.error());
      return true;
    }
    // The box is not modal and the call answers at once, so the page never waits on it.
    windows_->show_message(*text);
    reply.succeed(nullptr);
    return true;
  }
  if (op != "dialog.open" && op != "dialog.save") return false;

  // Keeps its own copy of reply, since the dialog may finish after handle has returned; this
  // service must still exist then.
  auto answer = [this, reply](std::optional<std::string> picked) {
    if (!picked) {
      reply.succeed(nullptr);
      return;
    }
    scope_.admit_file(*picked);
    reply.succeed(*picked);
  };
  const std::string title = optional_string_arg(call.args, "title");
  if (op == "dialog.open") {
    windows_->show_open_dialog(title, filters_of(call.args), answer);
  } else {
    windows_->show_save_dialog(title, optional_string_arg(call.args, "defaultPath"), filters_of(call.args), answer);
  }
  return true;
}

}  // namespace nx
