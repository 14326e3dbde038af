// File drops on a web view: WebKitGTK never hands the page file paths, so the host takes
// the drag itself and reports it through the hooks.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/platform.hpp"

namespace nx::platform::gtk {

void accept_file_drops(WebKitWebView* view, const std::string& label, const Hooks& hooks);

}  // namespace nx::platform::gtk
