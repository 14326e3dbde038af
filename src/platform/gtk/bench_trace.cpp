#include "platform/gtk/bench_trace.hpp"

namespace nx::platform::gtk {

namespace {

// Once Home is drawn, the page's own time line in one line: where its clock started against
// now, the document's milestones, every file it fetched and the page's nx-* marks and measures (page clock,
// ms). The benchmark turns it into the breakdown of start to Home drawn.
constexpr const char* kTimelineScript = R"JS(
(() => {
  if (typeof PerformanceObserver !== 'function') return;
  const round = (t) => Math.round(t * 10) / 10;
  const report = () => {
    const nav = performance.getEntriesByType('navigation')[0] || {};
    const marks = performance.getEntriesByType('mark').filter((e) => e.name.startsWith('nx-'))
      .map((e) => [e.name, round(e.startTime)]);
    const spans = performance.getEntriesByType('measure').filter((e) => e.name.startsWith('nx-'))
      .map((e) => [e.name, round(e.startTime), round(e.startTime + e.duration)]);
    const doc = { responseEnd: nav.responseEnd, domInteractive: nav.domInteractive,
      domContentLoaded: nav.domContentLoadedEventEnd, load: nav.loadEventStart };
    for (const key of Object.keys(doc)) doc[key] = round(doc[key] || 0);
    window.webkit.messageHandlers.nxtrace.postMessage(
      'timeline ' + JSON.stringify({ now: round(performance.now()), doc, marks, spans }));
  };
  new PerformanceObserver((list, observer) => {
    if (!list.getEntries().some((e) => e.name === 'nx-home-drawn')) return;
    observer.disconnect();
    setTimeout(report, 0);
  }).observe({ entryTypes: ['mark'] });
})();
)JS";

// Each file the view fetched, as the host saw it: "trace file <start> <end> <uri>", ms since the
// view asked for its first file (the page itself), so the benchmark can place the page files'
// loading in the page's time line (the page's own resource timing leaves custom schemes out).
void trace_resources(WebKitWebView* view) {
  g_signal_connect(view, "resource-load-started", G_CALLBACK(+[](WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer) {
                     static const gint64 first = g_get_monotonic_time();
                     const gint64 started = g_get_monotonic_time() - first;
                     g_signal_connect(resource, "finished", G_CALLBACK(+[](WebKitWebResource* done, gpointer start) {
                                        const double begin = static_cast<double>(GPOINTER_TO_SIZE(start)) / 1000.0;
                                        const double end = static_cast<double>(g_get_monotonic_time() - first) / 1000.0;
                                        g_printerr("trace file %.1f %.1f %s\n", begin, end, webkit_web_resource_get_uri(done));
                                      }),
                                      GSIZE_TO_POINTER(static_cast<gsize>(started)));
                   }),
                   nullptr);
}

}  // namespace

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
  trace_resources(view);
  WebKitUserScript* timeline = webkit_user_script_new(kTimelineScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, timeline);
  webkit_user_script_unref(timeline);
}

}  // namespace nx::platform::gtk
