// The print dialog of one web view, on A4 portrait paper.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace nx::platform::gtk {

// Runs the dialog (it spins a loop of its own and returns when the dialog closes). `done` runs
// once afterwards: at once when the dialog was cancelled, else when printing has ended.
void run_print_dialog(WebKitWebView* view, GtkWindow* parent, std::function<void()> done);

}  // namespace nx::platform::gtk
