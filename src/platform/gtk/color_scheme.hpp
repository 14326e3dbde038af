// Keeps the web views' prefers-color-scheme in step with the desktop's dark/light preference:
// the settings portal when there is one, else the GTK theme.
#pragma once

namespace nx::platform::gtk {

void follow_desktop_color_scheme();

}  // namespace nx::platform::gtk
