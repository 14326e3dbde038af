#include "platform/gtk/bench_trace.hpp"

namespace nx::platform::gtk {

void attach_bench_trace(WebKitWebView* view) {
  if (!g_getenv("NX_TRACE_LOAD")) return;
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_FINISHED) g_printerr("load-finished\n");
                   }),
                   nullptr);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(content, "script-message-received::nxtrace",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
                     JSCValue* value = webkit_javascript_result_get_js_value(result);
                     if (!jsc_value_is_string(value)) return;
                     g_autofree char* mark = jsc_value_to_string(value);
                     g_printerr("trace %s\n", mark);
                   }),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "nxtrace");
}

}  // namespace nx::platform::gtk
