// The reference of the start-up benchmark: a bare WebKitGTK window of the app's size that draws
// a trivial page served from a custom scheme, with nothing of the host around it. The page says
// "drawn" once the frame after its first content has been painted (two animation frames), on
// standard error as "trace drawn", as the app's trace does for Home, then its time line as the
// app's trace gives it ("trace timeline {…}", page clock). The one argument is the
// data folder of its web context (a fresh one per run, as the app gets). It chooses the
// engine's renderer by the app's own rule (and says which on standard error), so the two
// draw on the same renderer.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string_view>

#include "app/app_local_data.hpp"
#include "app/web_renderer.hpp"

namespace {

constexpr const char kPage[] =
    "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Bare</title></head>"
    "<body><h1>Hello</h1><p>A trivial page.</p><script>"
    "requestAnimationFrame(() => requestAnimationFrame(() => {"
    "  const post = (text) => webkit.messageHandlers.nxtrace.postMessage(text);"
    "  const drawn = performance.now();"
    "  post('drawn');"
    "  const nav = performance.getEntriesByType('navigation')[0] || {};"
    "  setTimeout(() => post('timeline ' + JSON.stringify({ now: performance.now(), doc: { responseEnd: nav.responseEnd || 0,"
    "    domInteractive: nav.domInteractive || 0, domContentLoaded: nav.domContentLoadedEventEnd || 0,"
    "    load: nav.loadEventStart || 0 }, marks: [['drawn', drawn]], spans: [] })), 0);"
    "}));"
    "</script></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  nx::choose_web_renderer(nx::process_environment());
  const char* cpu = std::getenv(nx::kCpuRenderingVariable);
  g_printerr("renderer %s\n", cpu && *cpu && std::string_view(cpu) != "0" ? "cpu" : "gl");
  gtk_init(nullptr, nullptr);
  g_autofree char* cache = g_build_filename(argv[1], "cache", nullptr);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", argv[1], "base-cache-directory", cache, nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  webkit_web_context_register_uri_scheme(context, "noggintrix", serve, nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::nxtrace",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
                     g_autofree char* mark = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
                     g_printerr("trace %s\n", mark);
                   }),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "nxtrace");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_FINISHED) g_printerr("load-finished\n");
                   }),
                   nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "noggintrix://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
