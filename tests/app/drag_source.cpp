// Test helper: a small window at a fixed place that offers the files named on its command line
// as a drag (text/uri-list), so a test can drag them onto the application with xdotool.
#include <gtk/gtk.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  static std::vector<std::string> uris;
  for (int i = 1; i < argc; ++i) {
    gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
    uris.emplace_back(uri);
    g_free(uri);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  gtk_window_move(GTK_WINDOW(window), 1350, 100);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
                     std::vector<gchar*> list;
                     for (auto& u : uris) list.push_back(u.data());
                     list.push_back(nullptr);
                     gtk_selection_data_set_uris(data, list.data());
                   }),
                   nullptr);
  g_signal_connect(box, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { g_print("drag-end\n"); }), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  g_print("ready\n");
  gtk_main();
  return 0;
}
