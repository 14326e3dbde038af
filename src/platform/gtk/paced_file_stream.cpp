#include "platform/gtk/paced_file_stream.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace nx::platform::gtk {
namespace {

// No handler in the page knows this name: the web process answers it as unhandled, and it does
// so only once it has dealt with every message sent before it, which is all the pacing needs.
constexpr const char* kPaceMark = "nx-paced-body-mark";

struct State {
  UniqueFd file;
  GWeakRef view;
  PacedStreamLimits limits;
  std::vector<char> buffer;  // read from the file; buffer[used..] not handed out yet
  std::size_t used = 0;
  goffset file_offset = 0;
  goffset file_size = 0;  // when opened: sizes the pieces of a small file
  bool at_end = false;
  goffset handed = 0;  // bytes handed to the reader
  goffset marked = 0;  // bytes sent before the last mark
  goffset taken = 0;   // bytes sent before the last mark the page answered
  GTask* held = nullptr;  // a read waiting for the page to take in what it was handed
  gulong cancel_handler = 0;
};

struct ReadRequest {
  void* buffer;
  gsize count;
};

struct Piece {
  int fd;
  goffset offset;
  std::vector<char> bytes;
  gssize got = 0;
  int error = 0;
};

struct MarkAnswer {
  GInputStream* stream;  // a reference
  goffset covered;
};

}  // namespace

struct NxPacedStream {
  GInputStream parent;
  State* state;
};

struct NxPacedStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(NxPacedStream, nx_paced_stream, G_TYPE_INPUT_STREAM)

namespace {

State& state_of(gpointer stream) { return *reinterpret_cast<NxPacedStream*>(stream)->state; }

void advance(GInputStream* stream, GTask* task);

void hand_out(State& s, GTask* task) {
  const auto* request = static_cast<ReadRequest*>(g_task_get_task_data(task));
  const std::size_t n = std::min<std::size_t>(request->count, s.buffer.size() - s.used);
  std::memcpy(request->buffer, s.buffer.data() + s.used, n);
  s.used += n;
  s.handed += static_cast<goffset>(n);
  g_task_return_int(task, static_cast<gssize>(n));
  g_object_unref(task);
}

void on_mark_answered(GObject* source, GAsyncResult* result, gpointer data) {
  auto* answer = static_cast<MarkAnswer*>(data);
  // An error answers too: the page has gone past the mark, or is gone and reads no more.
  if (WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
    g_object_unref(reply);
  }
  State& s = state_of(answer->stream);
  s.taken = std::max(s.taken, answer->covered);
  if (s.held && s.handed - s.taken <= static_cast<goffset>(s.limits.window)) {
    GTask* task = std::exchange(s.held, nullptr);
    if (s.cancel_handler) g_cancellable_disconnect(g_task_get_cancellable(task), std::exchange(s.cancel_handler, 0));
    advance(answer->stream, task);
  }
  g_object_unref(answer->stream);
  delete answer;
}

void send_mark_if_due(GInputStream* stream) {
  State& s = state_of(stream);
  if (s.handed - s.marked < static_cast<goffset>(s.limits.mark)) return;
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&s.view));
  if (!view) return;
  s.marked = s.handed;
  auto* answer = new MarkAnswer{G_INPUT_STREAM(g_object_ref(stream)), s.handed};
  webkit_web_view_send_message_to_page(view, webkit_user_message_new(kPaceMark, nullptr), nullptr, on_mark_answered, answer);
  g_object_unref(view);
}

gboolean release_cancelled(gpointer data) {
  auto* stream = static_cast<GInputStream*>(data);
  State& s = state_of(stream);
  if (s.held && g_cancellable_is_cancelled(g_task_get_cancellable(s.held))) {
    GTask* task = std::exchange(s.held, nullptr);
    g_cancellable_disconnect(g_task_get_cancellable(task), std::exchange(s.cancel_handler, 0));
    g_task_return_error_if_cancelled(task);
    g_object_unref(task);
  }
  return G_SOURCE_REMOVE;
}

void on_cancelled(GCancellable*, gpointer stream) {
  // Not from inside the signal: disconnecting there would wait for itself.
  g_idle_add_full(G_PRIORITY_DEFAULT, release_cancelled, g_object_ref(stream), g_object_unref);
}

void hold(GInputStream* stream, GTask* task) {
  State& s = state_of(stream);
  s.held = task;
  if (GCancellable* cancellable = g_task_get_cancellable(task)) {
    s.cancel_handler = g_cancellable_connect(cancellable, G_CALLBACK(on_cancelled), stream, nullptr);
  }
}

void read_piece(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* piece = static_cast<Piece*>(data);
  do {
    piece->got = pread(piece->fd, piece->bytes.data(), piece->bytes.size(), piece->offset);
  } while (piece->got < 0 && errno == EINTR);
  if (piece->got < 0) piece->error = errno;
  g_task_return_boolean(task, TRUE);
}

void on_piece_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* task = static_cast<GTask*>(data);
  auto* piece = static_cast<Piece*>(g_task_get_task_data(G_TASK(result)));
  State& s = state_of(source);
  if (piece->got > 0) {
    piece->bytes.resize(static_cast<std::size_t>(piece->got));
    s.buffer = std::move(piece->bytes);
    s.used = 0;
    s.file_offset += piece->got;
  } else if (piece->got == 0) {
    s.at_end = true;
  }
  if (g_task_return_error_if_cancelled(task)) {
    g_object_unref(task);
  } else if (piece->error) {
    g_task_return_new_error(task, G_IO_ERROR, g_io_error_from_errno(piece->error), "%s", g_strerror(piece->error));
    g_object_unref(task);
  } else if (s.at_end) {
    g_task_return_int(task, 0);
    g_object_unref(task);
  } else {
    hand_out(s, task);
  }
}

void read_next_piece(GInputStream* stream, GTask* task) {
  State& s = state_of(stream);
  constexpr goffset kLeast = 8 * 1024;  // a file that grew since it was opened is still read on
  const auto want = std::clamp(s.file_size - s.file_offset, kLeast, static_cast<goffset>(s.limits.piece));
  auto* piece = new Piece{s.file.get(), s.file_offset, std::vector<char>(static_cast<std::size_t>(want))};
  GTask* reading = g_task_new(stream, nullptr, on_piece_read, task);
  g_task_set_task_data(reading, piece, [](gpointer p) { delete static_cast<Piece*>(p); });
  g_task_run_in_thread(reading, read_piece);
  g_object_unref(reading);
}

// Answers `task` (owned): at once from what was read, after the page has taken in enough, or
// after the next piece is read from the file.
void advance(GInputStream* stream, GTask* task) {
  State& s = state_of(stream);
  send_mark_if_due(stream);
  // Held only while a mark is out: its answer releases the read (a view gone sends none).
  if (s.marked > s.taken && s.handed - s.taken > static_cast<goffset>(s.limits.window)) {
    hold(stream, task);
  } else if (s.used < s.buffer.size()) {
    hand_out(s, task);
  } else if (s.at_end) {
    g_task_return_int(task, 0);
    g_object_unref(task);
  } else {
    read_next_piece(stream, task);
  }
}

void read_async(GInputStream* stream, void* buffer, gsize count, int io_priority, GCancellable* cancellable,
                GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, io_priority);
  g_task_set_task_data(task, new ReadRequest{buffer, count}, [](gpointer p) { delete static_cast<ReadRequest*>(p); });
  if (g_task_return_error_if_cancelled(task)) {
    g_object_unref(task);
    return;
  }
  advance(stream, task);
}

gssize read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

gssize read_now(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  State& s = state_of(stream);
  if (s.used < s.buffer.size()) {
    const std::size_t n = std::min<std::size_t>(count, s.buffer.size() - s.used);
    std::memcpy(buffer, s.buffer.data() + s.used, n);
    s.used += n;
    s.handed += static_cast<goffset>(n);
    return static_cast<gssize>(n);
  }
  gssize got;
  do {
    got = pread(s.file.get(), buffer, count, s.file_offset);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    const int err = errno;
    g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(err), g_strerror(err));
    return -1;
  }
  s.file_offset += got;
  s.handed += got;
  return got;
}

gboolean close_now(GInputStream* stream, GCancellable*, GError**) {
  state_of(stream).file = UniqueFd();
  return TRUE;
}

}  // namespace

static void nx_paced_stream_finalize(GObject* object) {
  State* s = reinterpret_cast<NxPacedStream*>(object)->state;
  g_weak_ref_clear(&s->view);
  delete s;
  G_OBJECT_CLASS(nx_paced_stream_parent_class)->finalize(object);
}

static void nx_paced_stream_class_init(NxPacedStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = nx_paced_stream_finalize;
  auto* stream_class = G_INPUT_STREAM_CLASS(klass);
  stream_class->read_fn = read_now;
  stream_class->read_async = read_async;
  stream_class->read_finish = read_finish;
  stream_class->close_fn = close_now;
}

static void nx_paced_stream_init(NxPacedStream* self) {
  self->state = new State;
  g_weak_ref_init(&self->state->view, nullptr);
}

GInputStream* paced_file_stream_new(UniqueFd file, WebKitWebView* view, PacedStreamLimits limits) {
  auto* stream = static_cast<NxPacedStream*>(g_object_new(nx_paced_stream_get_type(), nullptr));
  struct stat info {};
  if (fstat(file.get(), &info) == 0) stream->state->file_size = info.st_size;
  stream->state->file = std::move(file);
  stream->state->limits = limits;
  g_weak_ref_set(&stream->state->view, view);
  return G_INPUT_STREAM(stream);
}

}  // namespace nx::platform::gtk
