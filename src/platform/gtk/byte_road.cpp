/*
 * Answers page calls that reach the host as WebKit user messages. Each readable call is unpacked
 * into a ByteCall, with an attached file mapped into memory, and passed to the hook along with a
 * reply closure that packs the outcome into one message. A call that cannot be read is answered
 * "unavailable" at once and does not reach the hook.
 */
#include "platform/gtk/byte_road.hpp"

#include <gio/gunixfdlist.h>

#include <memory>

#include "platform/gtk/byte_road_protocol.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/scheme_request.hpp"
#include "support/sealed_memory.hpp"
#include "support/unique_fd.hpp"

#ifndef NX_WEBEXT_RELATIVE_DIR
#define NX_WEBEXT_RELATIVE_DIR ""
#endif

namespace nx::platform::gtk {
namespace {

// The link names the running binary whatever the working directory is; a failed read gives "",
// which extension_dir passes on as not found.
std::string program_dir() {
  g_autofree char* program = g_file_read_link("/proc/self/exe", nullptr);
  if (!program) return {};
  g_autofree char* dir = g_path_get_dirname(program);
  return dir;
}

// Beside the program in the build tree, else where the install put it relative to the program.
std::string extension_dir() {
  const std::string base = program_dir();
  if (base.empty()) return {};
  for (const std::string& dir : {base + "/webext", base + "/" + NX_WEBEXT_RELATIVE_DIR}) {
    g_autofree char* file = g_build_filename(dir.c_str(), byte_road::kExtensionFile, nullptr);
    if (g_file_test(file, G_FILE_TEST_IS_REGULAR)) return dir;
  }
  return {};
}

// A negative file means none is attached. The list stores a duplicate of the descriptor, so the
// caller still owns its own; the fallback call passes -1 and so cannot recurse again.
void send(WebKitUserMessage* message, const char* outcome, const std::string& json, std::string_view bytes, int file) {
  GObjectPtr<GUnixFDList> files;
  if (file >= 0) {
    files = GObjectPtr<GUnixFDList>(g_unix_fd_list_new());
    if (g_unix_fd_list_append(files.get(), file, nullptr) < 0) {
      // No descriptor to spare: this call takes the old road.
      send(message, byte_road::kUnavailable, "the file could not be handed over", {}, -1);
      return;
    }
  }
  // The array copies the bytes, so the reply does not depend on the caller's buffer afterwards.
  GVariant* inline_bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
  GVariant* params = g_variant_new("(ss@ay)", outcome, json.c_str(), inline_bytes);
  webkit_user_message_send_reply(message, webkit_user_message_new_with_fd_list(byte_road::kMessageName, params, files.get()));
}

void send_reply(WebKitUserMessage* message, const ByteReply& reply) {
  send(message, reply.ok ? byte_road::kOk : byte_road::kError, reply.json, reply.bytes, reply.file);
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), byte_road::kMessageName) != 0) return FALSE;
  const auto* hook = static_cast<const std::function<void(ByteCall)>*>(data);
  GVariant* params = webkit_user_message_get_parameters(message);
  // The type test has to come before the string is read below. FALSE above leaves other messages
  // to other handlers, while TRUE claims this one.
  if (!*hook || !params || !g_variant_is_of_type(params, G_VARIANT_TYPE(byte_road::kRequestType))) {
    send(message, byte_road::kUnavailable, "the page call cannot be read", {}, -1);
    return TRUE;
  }
  ByteCall call;
  call.json = g_variant_get_string(params, nullptr);
  if (GUnixFDList* files = webkit_user_message_get_fd_list(message)) {
    // The list hands out a duplicate, which UniqueFd closes. A list of zero or two files gives -1
    // and ends as unavailable, whereas a message with no list at all goes on without bytes.
    UniqueFd fd(g_unix_fd_list_get_length(files) == 1 ? g_unix_fd_list_get(files, 0, nullptr) : -1);
    call.bytes = fd ? map_sealed_memory(fd.get()) : nullptr;
    if (!call.bytes) {
      send(message, byte_road::kUnavailable, "the bytes of the page call cannot be read", {}, -1);
      return TRUE;
    }
  }
  const char* uri = webkit_web_view_get_uri(view);
  call.page_uri = uri ? uri : "";
  call.window_label = view_label(view);
  // The extra reference keeps the message alive after this handler returns, until the last copy of
  // the reply closure is gone.
  auto owned = std::shared_ptr<WebKitUserMessage>(WEBKIT_USER_MESSAGE(g_object_ref(message)),
                                                  [](WebKitUserMessage* m) { g_object_unref(m); });
  call.reply = [owned](const ByteReply& reply) { send_reply(owned.get(), reply); };
  (*hook)(std::move(call));
  return TRUE;
}

}  // namespace

void load_byte_road_extension(WebKitWebContext* context, const std::string& app_origin) {
  const std::string dir = extension_dir();
  if (dir.empty()) return;
  webkit_web_context_set_web_extensions_directory(context, dir.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_string(app_origin.c_str()));
}

// Only the pointer is stored, and the hook is looked at anew for each message.
void serve_byte_road(WebKitWebView* view, const std::function<void(ByteCall)>* hook) {
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), const_cast<std::function<void(ByteCall)>*>(hook));
}

}  // namespace nx::platform::gtk
