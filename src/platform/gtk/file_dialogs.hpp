// The native open and save dialogs (GtkFileChooserNative), answered asynchronously.
#pragma once

#include <gtk/gtk.h>

#include "platform/platform.hpp"

namespace nx::platform::gtk {

void run_open_dialog(GtkWindow* parent, const std::string& title, const std::vector<FileFilter>& filters,
                     PathCallback done);
void run_save_dialog(GtkWindow* parent, const std::string& title, const std::string& default_path,
                     const std::vector<FileFilter>& filters, PathCallback done);

}  // namespace nx::platform::gtk
