// Start-up marks for bench/startup, only when NX_TRACE_LOAD is set: the load event and the
// page's own marks (window.webkit.messageHandlers.nxtrace.postMessage(name)), one line each
// on standard error, so the benchmark times them from process start; once Home is drawn, the
// page's own time line ("trace timeline {…}") for the breakdown.
#pragma once

#include <webkit2/webkit2.h>

namespace nx::platform::gtk {

void attach_bench_trace(WebKitWebView* view);

}  // namespace nx::platform::gtk
