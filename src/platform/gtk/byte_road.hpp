// The host half of the descriptor road: loads the web-process extension into the context and
// turns its user messages into platform byte calls, and their replies back into messages.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/platform.hpp"

namespace nx::platform::gtk {

// Before the first web process starts. Without the extension next to the program (build tree)
// or where it is installed, pages keep to the old road.
void load_byte_road_extension(WebKitWebContext* context, const std::string& app_origin);

// Serves the road for one of the app's views; the hook outlives the view.
void serve_byte_road(WebKitWebView* view, const std::function<void(ByteCall)>* hook);

}  // namespace nx::platform::gtk
