// Keeps a web view on the app's own pages: its top level never shows another origin, and a
// dropped file never replaces the page. Frames inside the page may load what they like; the
// host judges their calls by their own origin.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace nx::platform::gtk {

// `refused` receives the address of a top-level navigation that was stopped, to hand it to the
// desktop (a link to a web page, mail or phone).
void guard_navigation(WebKitWebView* view, std::function<void(const std::string& uri)> refused);

// True for an address of the app's own pages.
bool is_app_page_uri(const char* uri);

}  // namespace nx::platform::gtk
