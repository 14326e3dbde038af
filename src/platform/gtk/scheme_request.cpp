/*
 * Adapts one WebKit custom-scheme request to calls that read its address, headers, body and page,
 * and then answer it. A handler reads what it needs and ends with one respond, respond_with_file
 * or refuse; the first two meet in finish, which builds the WebKit response, while refuse ends the
 * request with an error. A form body is read in a worker thread and handed back on the main loop,
 * other bodies before take_body returns. The window label is a string stored on the web view
 * itself, so a request finds its window through its view.
 */
#include "platform/gtk/scheme_request.hpp"

#include <gio/gfiledescriptorbased.h>
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <utility>

#include "platform/gtk/paced_file_stream.hpp"

namespace nx::platform::gtk {
namespace {

constexpr const char* kLabelKey = "nx-window-label";

const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    default: return "Error";
  }
}

}  // namespace

// The view owns the copy: g_free runs when the view is finalized or when a second call replaces
// the label.
void set_view_label(WebKitWebView* view, const std::string& label) {
  g_object_set_data_full(G_OBJECT(view), kLabelKey, g_strdup(label.c_str()), g_free);
}

// A null view and a view that was never labelled both give an empty string.
std::string view_label(WebKitWebView* view) {
  if (!view) return {};
  const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kLabelKey));
  return label ? label : "";
}

std::string GtkSchemeRequest::path() const {
  // The raw URI keeps the percent-encoding that get_path may already have undone.
  const std::string uri = webkit_uri_scheme_request_get_uri(request_.get());
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string::npos) return "/";
  // The search starts behind the three characters of the separator, or its own slashes would be
  // taken for the path.
  const auto path_start = uri.find('/', scheme_end + 3);
  if (path_start == std::string::npos) return "/";
  const auto query = uri.find_first_of("?#", path_start);
  return uri.substr(path_start, query == std::string::npos ? std::string::npos : query - path_start);
}

std::string GtkSchemeRequest::method() const {
  const char* m = webkit_uri_scheme_request_get_http_method(request_.get());
  return m ? m : "GET";
}

std::optional<std::string> GtkSchemeRequest::header(std::string_view name) const {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request_.get());
  if (!headers) return std::nullopt;
  // The name is copied into a string because a string_view need not end in a zero byte, which the
  // C call relies on.
  const char* value = soup_message_headers_get_one(headers, std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

namespace {

// A body read whole in one of GIO's worker threads, as GIO itself runs a stream that has no
// asynchronous reads of its own: a large body read from the disk never holds up the main loop.
struct BodyRead {
  GObjectPtr<GInputStream> stream;
  std::size_t limit;
  std::string body;
  std::function<void(std::string)> done;
};

// The limit is tested before each read, so the body can pass it by up to one buffer. With a limit
// of 100000 and full reads of 65536 the loop stops at 131072; a size above the limit therefore
// tells the receiver that the body was too large.
void read_all(GInputStream* stream, std::size_t limit, std::string& body) {
  char buffer[1 << 16];
  while (body.size() <= limit) {
    const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
  }
}

// Runs in the worker and touches nothing but the task data. The result stays in the BodyRead,
// which on_read picks up after this has returned.
void read_whole(GTask*, gpointer, gpointer data, GCancellable*) {
  auto* read = static_cast<BodyRead*>(data);
  read_all(read->stream.get(), read->limit, read->body);
}

void on_read(GObject*, GAsyncResult* result, gpointer) {
  auto* read = static_cast<BodyRead*>(g_task_get_task_data(G_TASK(result)));
  // The stream and the request the callback holds are let go here, on the main thread: the task
  // itself may end in the worker.
  GObjectPtr<GInputStream> stream = std::move(read->stream);
  // Emptying the field moves the callback into a local, so whatever it captured is destroyed when
  // this function ends and not with the task data.
  const std::function<void(std::string)> done = std::exchange(read->done, nullptr);
  done(std::move(read->body));
}

}  // namespace

// The callback may run before this returns (no body, or one that is not a form) or on a later turn
// of the main loop, so a caller must be ready for both.
void GtkSchemeRequest::take_body(std::size_t limit, std::function<void(std::string)> done) {
  GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request_.get()));
  if (!stream) {
    done({});
    return;
  }
  // Only a form's body can name a file on the disk; any other is already in memory and is
  // read at once.
  const auto type = header("Content-Type");
  if (!type || !type->starts_with("multipart/form-data")) {
    std::string body;
    read_all(stream.get(), limit, body);
    done(std::move(body));
    return;
  }
  auto read = std::make_unique<BodyRead>(BodyRead{std::move(stream), limit, {}, std::move(done)});
  GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, on_read, nullptr));
  // From here the task owns the BodyRead and deletes it with its last reference. The task keeps
  // itself alive while the thread runs, so the local pointer may go at the end of this function.
  g_task_set_task_data(task.get(), read.release(), [](gpointer data) { std::unique_ptr<BodyRead> owned(static_cast<BodyRead*>(data)); });
  g_task_run_in_thread(task.get(), read_whole);
}

std::string GtkSchemeRequest::page_uri() const {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request_.get());
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri ? uri : "";
}

std::string GtkSchemeRequest::window_label() const {
  return view_label(webkit_uri_scheme_request_get_web_view(request_.get()));
}

// The stream is only borrowed; the response takes its own reference. The content type is given to
// the response and also written into the headers.
void GtkSchemeRequest::finish(GInputStream* stream, gint64 length, int status, std::string_view content_type,
                              const std::vector<std::pair<std::string, std::string>>& headers) {
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream, length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason_phrase(status));
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(content_type).c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  // Replace, not append: a Content-Type among the caller's headers would otherwise be sent beside
  // this one.
  soup_message_headers_replace(soup_headers, "Content-Type", std::string(content_type).c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request_.get(), response.get());
}

void GtkSchemeRequest::respond(Response response) {
  // The body moves to the heap so that the bytes can point into it without a copy; the free
  // function deletes the string once the last reader lets go.
  auto* owned = new std::string(std::move(response.body));
  const auto length = static_cast<gint64>(owned->size());
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  finish(stream.get(), length, response.status, response.content_type, response.headers);
}

void GtkSchemeRequest::respond_with_file(const std::string& path, std::string_view content_type,
                                         std::vector<std::pair<std::string, std::string>> headers) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
  GObjectPtr<GFileInputStream> stream(g_file_read(file.get(), nullptr, &error));
  if (!stream) {
    refuse(error ? error->message : "the file cannot be read");
    g_clear_error(&error);
    return;
  }
  // The descriptor is taken over from GIO so that a file that cannot be opened is refused with
  // GIO's own words, as before.
  UniqueFd fd(dup(g_file_descriptor_based_get_fd(G_FILE_DESCRIPTOR_BASED(stream.get()))));
  // The size comes from the open descriptor, so it belongs to the file being sent even if the path
  // now names another one.
  struct stat info {};
  if (!fd || fstat(fd.get(), &info) != 0) {
    refuse("the file cannot be read");
    return;
  }
  GObjectPtr<GInputStream> paced(paced_file_stream_new(std::move(fd), webkit_uri_scheme_request_get_web_view(request_.get())));
  finish(paced.get(), static_cast<gint64>(info.st_size), 200, content_type, headers);
}

void GtkSchemeRequest::refuse(std::string_view reason) {
  // The reason goes in as an argument, never as the format, so a percent sign in it stays plain
  // text.
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "%s", std::string(reason).c_str());
  webkit_uri_scheme_request_finish_error(request_.get(), error);
  g_error_free(error);
}

}  // namespace nx::platform::gtk
