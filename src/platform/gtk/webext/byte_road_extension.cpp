// The web-process half of the descriptor road: loaded by WebKit into every web process of the
// app's context. In the app's own top frame (main frame, document of the app's origin) it offers
// the bridge script one function that sends a page call to the host as a user message. A write's
// bytes (one array, or a list of arrays in order) go over as a sealed memory file; a read is
// answered with the open file, which is read straight into an ArrayBuffer made by the page's own
// constructor. Nothing here decides what a call may do: the host checks the call key, the
// permission table and the file scope.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gtk/byte_road_protocol.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace {

namespace road = nx::platform::gtk::byte_road;
using nx::platform::gtk::GObjectPtr;

std::string app_origin;  // set once at initialisation, e.g. "noggintrix://localhost"

// What the hook needs to find its page again; the page may be gone by the time it is called.
struct HookData {
  WebKitWebExtension* extension;
  guint64 page_id;
};

struct PendingCall {
  GObjectPtr<JSCValue> done;
};

bool is_app_document(WebKitWebPage* page, WebKitFrame* frame) {
  if (app_origin.empty() || !webkit_frame_is_main_frame(frame)) return false;
  const char* uri = webkit_frame_get_uri(frame);
  if (!uri || !g_str_has_prefix(uri, (app_origin + "/").c_str())) return false;
  // The document's own origin, not only its address: a sandboxed document has an opaque one.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitDOMDocument* document = webkit_web_page_get_dom_document(page);
  g_autofree char* origin = document ? webkit_dom_document_get_origin(document) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  return origin && app_origin == origin;
}

void finish(JSCValue* done, const char* outcome, JSCValue* payload) {
  GObjectPtr<JSCValue> ignored(jsc_value_function_call(done, G_TYPE_STRING, outcome, JSC_TYPE_VALUE, payload, G_TYPE_NONE));
  jsc_context_clear_exception(jsc_value_get_context(done));
}

void finish_with_text(JSCValue* done, const char* outcome, const char* text) {
  GObjectPtr<JSCValue> value(jsc_value_new_string(jsc_value_get_context(done), text));
  finish(done, outcome, value.get());
}

// Appends a typed array's bytes to the file. The data pointer is taken just before the writes:
// another JSC call could move it.
bool append_bytes(int fd, JSCValue* bytes) {
  const gsize size = jsc_value_typed_array_get_size(bytes);
  const auto* from = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(bytes, nullptr));
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, from + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The call's bytes: one typed array, or an array of typed arrays taken one after another (the
// bridge hands a package over in its parts rather than joining them in the page first).
bool append_all(int fd, JSCValue* bytes) {
  if (jsc_value_is_typed_array(bytes)) return append_bytes(fd, bytes);
  GObjectPtr<JSCValue> length(jsc_value_object_get_property(bytes, "length"));
  const std::int32_t count = length ? jsc_value_to_int32(length.get()) : 0;
  for (std::int32_t i = 0; i < count; i++) {
    GObjectPtr<JSCValue> part(jsc_value_object_get_property_at_index(bytes, static_cast<guint>(i)));
    if (!part || !jsc_value_is_typed_array(part.get()) || !append_bytes(fd, part.get())) return false;
  }
  return true;
}

// A sealed memory file holding a copy of the bytes: the host can map it without the page being
// able to shrink it under the host's feet.
int sealed_copy(JSCValue* bytes) {
  const int fd = memfd_create("nx-byte-road", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (!append_all(fd, bytes) ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A Uint8Array of `size` bytes over an ArrayBuffer made by the page's own constructor (memory
// handed to the engine from outside would abort the web process), with its storage.
GObjectPtr<JSCValue> new_page_bytes(JSCContext* context, std::size_t size, std::uint8_t** storage) {
  GObjectPtr<JSCValue> constructor(jsc_context_get_value(context, "ArrayBuffer"));
  if (!constructor || !jsc_value_is_constructor(constructor.get())) return {};
  GObjectPtr<JSCValue> buffer(jsc_value_constructor_call(constructor.get(), G_TYPE_DOUBLE, static_cast<double>(size), G_TYPE_NONE));
  if (jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);
    return {};
  }
  if (!buffer || !jsc_value_is_array_buffer(buffer.get()) || jsc_value_array_buffer_get_size(buffer.get()) != size) {
    return {};
  }
  *storage = static_cast<std::uint8_t*>(jsc_value_array_buffer_get_data(buffer.get(), nullptr));
  return GObjectPtr<JSCValue>(jsc_value_new_typed_array_with_buffer(buffer.get(), JSC_TYPED_ARRAY_UINT8, 0, -1));
}

// The fresh buffer's pages in one call instead of one fault per page while the file is read
// into it (about a third of a 50 MiB read). Only an optimisation: a refusal changes nothing.
void fault_in(std::uint8_t* storage, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(storage) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(storage) + size) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

// Reads the whole file from its start into the page's memory; a file that shrank meanwhile
// answers what it still holds. A file that holds more than its size says (it grew, or it is a
// kernel file of size 0) is left to the old road, which reads to the end: null.
GObjectPtr<JSCValue> read_into_page(JSCContext* context, int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const auto size = static_cast<std::size_t>(st.st_size);
  std::uint8_t* storage = nullptr;
  GObjectPtr<JSCValue> bytes = new_page_bytes(context, size, &storage);
  if (!bytes || (size > 0 && !storage)) return {};
  fault_in(storage, size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, storage + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done == size) {
    char more = 0;
    if (pread(fd, &more, 1, static_cast<off_t>(size)) > 0) return {};
    return bytes;
  }
  GObjectPtr<JSCValue> buffer(jsc_value_typed_array_get_buffer(bytes.get()));
  return GObjectPtr<JSCValue>(
      jsc_value_new_typed_array_with_buffer(buffer.get(), JSC_TYPED_ARRAY_UINT8, 0, static_cast<gssize>(done)));
}

GObjectPtr<JSCValue> inline_bytes(JSCContext* context, GVariant* bytes) {
  gsize size = 0;
  const void* data = g_variant_get_fixed_array(bytes, &size, 1);
  std::uint8_t* storage = nullptr;
  GObjectPtr<JSCValue> out = new_page_bytes(context, size, &storage);
  if (out && size > 0 && storage) memcpy(storage, data, size);
  return out;
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  JSCValue* done = call->done.get();
  GError* error = nullptr;
  GObjectPtr<WebKitUserMessage> reply(webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error));
  if (!reply) {
    finish_with_text(done, road::kUnavailable, error ? error->message : "no reply");
    g_clear_error(&error);
    return;
  }
  GVariant* params = webkit_user_message_get_parameters(reply.get());
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE(road::kReplyType))) {
    finish_with_text(done, road::kUnavailable, "the host's reply cannot be read");
    return;
  }
  const char* outcome = nullptr;
  const char* json = nullptr;
  GVariant* inline_part = nullptr;
  g_variant_get(params, "(&s&s@ay)", &outcome, &json, &inline_part);
  std::unique_ptr<GVariant, decltype(&g_variant_unref)> inline_owned(inline_part, g_variant_unref);
  if (*json != '\0') {
    finish_with_text(done, outcome, json);
    return;
  }
  JSCContext* context = jsc_value_get_context(done);
  GObjectPtr<JSCValue> bytes;
  GUnixFDList* files = webkit_user_message_get_fd_list(reply.get());
  if (files && g_unix_fd_list_get_length(files) == 1) {
    const int fd = g_unix_fd_list_get(files, 0, nullptr);
    if (fd >= 0) {
      bytes = read_into_page(context, fd);
      ::close(fd);
    }
  } else {
    bytes = inline_bytes(context, inline_part);
  }
  if (!bytes) {
    finish_with_text(done, road::kUnavailable, "the file could not be read into the page");
    return;
  }
  finish(done, road::kOk, bytes.get());
}

void on_hook_called(GPtrArray* args, gpointer data) {
  const auto* hook = static_cast<HookData*>(data);
  if (args->len < 3 || !jsc_value_is_function(static_cast<JSCValue*>(args->pdata[2]))) return;
  auto* request = static_cast<JSCValue*>(args->pdata[0]);
  auto* bytes = static_cast<JSCValue*>(args->pdata[1]);
  auto* done = static_cast<JSCValue*>(args->pdata[2]);

  // Asked again at every call: the page is still the app's and the caller is its current top frame.
  WebKitWebPage* page = webkit_web_extension_get_page(hook->extension, hook->page_id);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // the web process of this engine still holds the whole page
  WebKitFrame* main = page ? webkit_web_page_get_main_frame(page) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  GObjectPtr<JSCContext> main_context(main ? webkit_frame_get_js_context(main) : nullptr);
  if (!main || !is_app_document(page, main) || main_context.get() != jsc_context_get_current()) {
    finish_with_text(done, road::kUnavailable, "only the app's own page can use this road");
    return;
  }
  if (!jsc_value_is_string(request)) {
    finish_with_text(done, road::kUnavailable, "the request is not text");
    return;
  }
  g_autofree char* json = jsc_value_to_string(request);
  GUnixFDList* files = nullptr;
  if (jsc_value_is_typed_array(bytes) || jsc_value_is_array(bytes)) {
    const int fd = sealed_copy(bytes);
    if (fd < 0) {
      finish_with_text(done, road::kUnavailable, "the bytes could not be handed over");
      return;
    }
    files = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  }
  WebKitUserMessage* message =
      webkit_user_message_new_with_fd_list(road::kMessageName, g_variant_new_string(json), files);
  if (files) g_object_unref(files);
  auto* pending = new PendingCall{GObjectPtr<JSCValue>::ref(done)};
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, pending);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer extension) {
  if (!is_app_document(page, frame)) return;
  GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
  auto* data = new HookData{WEBKIT_WEB_EXTENSION(extension), webkit_web_page_get_id(page)};
  GObjectPtr<JSCValue> hook(jsc_value_new_function_variadic(
      context.get(), nullptr, G_CALLBACK(on_hook_called), data, [](gpointer d) { delete static_cast<HookData*>(d); },
      G_TYPE_NONE));
  GObjectPtr<JSCValue> global(jsc_context_get_global_object(context.get()));
  // Not enumerable, not writable; configurable so the bridge script can take it away.
  jsc_value_object_define_property_data(global.get(), road::kHookName, JSC_VALUE_PROPERTY_CONFIGURABLE, hook.get());
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* user_data) {
  auto* data = const_cast<GVariant*>(user_data);
  if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE_STRING)) return;
  app_origin = g_variant_get_string(data, nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   extension);
}
