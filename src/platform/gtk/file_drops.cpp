/*
 * Takes over drags that offer a URI list on a web view and reports entry, exit and dropped local
 * paths through the hooks. Motion marks the drag as inside, a drop requests the data, and the data
 * handler collects the paths, finishes the drag and clears the flags that the handlers share.
 * Other drags get FALSE, which lets the signal go on to the view's own handling.
 */
#include "platform/gtk/file_drops.hpp"

#include <gtk/gtk.h>

namespace nx::platform::gtk {
namespace {

// hooks is borrowed and must stay valid as long as the view can emit drag signals; label is a
// copy. inside makes drag_entered fire once per visit rather than on each motion.
struct DropState {
  std::string label;
  const Hooks* hooks;
  bool inside = false;
  bool dropping = false;
};

bool offers_uri_list(GdkDragContext* context) {
  const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    // Atoms are interned, so equal names give the same pointer and no string comparison is needed.
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
  }
  return false;
}

gboolean on_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!offers_uri_list(context)) return FALSE;  // text and links stay the page's own
  if (!state->inside) {
    state->inside = true;
    state->dropping = false;
    if (state->hooks->drag_entered) state->hooks->drag_entered(state->label);
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!state->inside) return;
  // GTK sends a leave right before every drop; report it only when no drop follows.
  g_idle_add(+[](gpointer d) -> gboolean {
               auto* s = static_cast<DropState*>(d);
               // On a drop, on_drop has set dropping by the time this runs, or on_data has already
               // cleared inside; either way no exit is reported.
               if (s->inside && !s->dropping) {
                 s->inside = false;
                 if (s->hooks->drag_left) s->hooks->drag_left(s->label);
               }
               return G_SOURCE_REMOVE;
             },
             state);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!offers_uri_list(context)) return FALSE;
  state->dropping = true;
  // The data comes later, through drag-data-received.
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
  auto* state = static_cast<DropState*>(data);
  // Data that on_drop did not ask for is left to the view.
  if (!state->dropping) return;
  // Keeps the view's own handler from processing the same data and finishing the drag a second
  // time.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** uri = uris; *uri; ++uri) {
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  state->inside = false;
  state->dropping = false;
  // Called even with no paths, because no drag_left follows a drop.
  if (state->hooks->files_dropped) state->hooks->files_dropped(state->label, std::move(paths));
}

}  // namespace

void accept_file_drops(WebKitWebView* view, const std::string& label, const Hooks& hooks) {
  auto* state = new DropState{label, &hooks};
  // Ties the state's lifetime to the view, which deletes it when finalized.
  g_object_set_data_full(G_OBJECT(view), "nx-drop-state", state, [](gpointer p) { delete static_cast<DropState*>(p); });
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), state);
}

}  // namespace nx::platform::gtk
