/*
 * Shows a native open or save chooser without blocking and later passes the picked path, or
 * nothing on cancel, to a callback. Both public functions go through one routine that builds the
 * chooser and a heap-allocated job, which travels as the signal's user data. The response handler
 * consumes that job: it completes a save name with an extension, asks again if that hits an
 * existing file, and cleans up before calling back.
 */
#include "platform/gtk/file_dialogs.hpp"

#include <filesystem>

#include "support/file_names.hpp"

namespace nx::platform::gtk {
namespace {

constexpr const char* kExtensionKey = "nx-first-extension";

// Lives from run to on_response, which deletes it. chooser is the reference returned by the
// constructor; GTK does not own a native dialog, so this reference keeps it alive while it is
// shown.
struct DialogJob {
  GtkFileChooserNative* chooser;
  PathCallback done;
  bool saving;
  std::string fallback_extension;
};

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      // Patterns are matched as written, so "png" is added as both *.png and *.PNG.
      gchar* upper = g_ascii_strup(ext.c_str(), -1);
      gtk_file_filter_add_pattern(filter, (std::string("*.") + upper).c_str());
      g_free(upper);
    }
    if (!f.extensions.empty()) {
      // Lets on_response get from the chosen filter back to its extension. The string is
      // duplicated because the filter outlives the caller's list, and g_free releases it with the
      // filter.
      g_object_set_data_full(G_OBJECT(filter), kExtensionKey, g_strdup(f.extensions.front().c_str()), g_free);
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

bool confirm_replace(GtkWindow* parent, const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  GtkWidget* ask = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                          "A file named \xE2\x80\x9C%s\xE2\x80\x9D already exists. Do you want to replace it?",
                                          name.c_str());
  // Runs a nested main loop until answered, so other events are handled meanwhile. Closing the
  // question without choosing Yes counts as No.
  const int answer = gtk_dialog_run(GTK_DIALOG(ask));
  gtk_widget_destroy(ask);
  return answer == GTK_RESPONSE_YES;
}

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* job = static_cast<DialogJob*>(data);
  std::optional<std::string> picked;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      picked = file;
      g_free(file);
    }
  }
  if (picked && job->saving) {
    const char* ext = nullptr;
    if (GtkFileFilter* chosen = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog))) {
      ext = static_cast<const char*>(g_object_get_data(G_OBJECT(chosen), kExtensionKey));
    }
    // The chosen filter's first extension wins; a filter without one, or no filter, falls back to
    // the first filter's. If that is empty too, the typed name stays as it is.
    const std::string extension = ext ? ext : job->fallback_extension;
    const std::string completed = extension.empty() ? *picked : with_default_extension(*picked, extension);
    // The dialog asked about the typed name only; a name we completed needs its own question.
    if (completed != *picked && std::filesystem::exists(completed) &&
        !confirm_replace(gtk_native_dialog_get_transient_for(dialog), completed)) {
      // Refusing ends like a cancel: the callback gets no path and the chooser does not come back.
      picked.reset();
    } else {
      picked = completed;
    }
  }
  // The callback is moved out because deleting the job would destroy it, and it runs last, when
  // nothing here is used any more.
  PathCallback done = std::move(job->done);
  g_object_unref(job->chooser);
  delete job;
  done(std::move(picked));
}

void run(GtkWindow* parent, const std::string& title, GtkFileChooserAction action, const std::string& default_path,
         const std::vector<FileFilter>& filters, PathCallback done) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), parent, action, saving ? "_Save" : "_Open", "_Cancel");
  add_filters(GTK_FILE_CHOOSER(chooser), filters);
  if (saving) {
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    const std::filesystem::path p(default_path);
    // "/data/out/a.txt" opens /data/out with a.txt filled in; a bare "a.txt" sets only the name,
    // and the folder is left to GTK.
    if (p.has_parent_path() && p.is_absolute()) {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), p.parent_path().c_str());
    }
    if (p.has_filename()) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), p.filename().c_str());
  }
  auto* job = new DialogJob{chooser, std::move(done), saving,
                            !filters.empty() && !filters.front().extensions.empty() ? filters.front().extensions.front() : ""};
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), job);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

void run_open_dialog(GtkWindow* parent, const std::string& title, const std::vector<FileFilter>& filters,
                     PathCallback done) {
  // The empty path has no effect, since run reads it only when saving.
  run(parent, title, GTK_FILE_CHOOSER_ACTION_OPEN, "", filters, std::move(done));
}

void run_save_dialog(GtkWindow* parent, const std::string& title, const std::string& default_path,
                     const std::vector<FileFilter>& filters, PathCallback done) {
  run(parent, title, GTK_FILE_CHOOSER_ACTION_SAVE, default_path, filters, std::move(done));
}

}  // namespace nx::platform::gtk
