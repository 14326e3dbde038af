// Scroll areas inside the page (the content column is one) are painted with the page instead of
// each getting layers of its own.
#pragma once

#include <webkit2/webkit2.h>

namespace nx::platform::gtk {

// False when this WebKit has no such switch; the view then keeps the engine's default.
bool paint_overflow_scrolling_with_page(WebKitSettings* settings);

}  // namespace nx::platform::gtk
