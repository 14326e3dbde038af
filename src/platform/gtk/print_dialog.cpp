#include "platform/gtk/print_dialog.hpp"

#include <utility>

#include "platform/gtk/gobject_ptr.hpp"

namespace nx::platform::gtk {
namespace {

constexpr double kMarginMm = 15;

// The engine places the page inside these margins; the page's own @page margins do not move it.
GObjectPtr<GtkPageSetup> a4_portrait() {
  GObjectPtr<GtkPageSetup> setup(gtk_page_setup_new());
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup.get(), a4);
  gtk_paper_size_free(a4);
  gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup.get(), kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup.get(), kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup.get(), kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup.get(), kMarginMm, GTK_UNIT_MM);
  return setup;
}

}  // namespace

void run_print_dialog(WebKitWebView* view, GtkWindow* parent, std::function<void()> done) {
  GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view));
  webkit_print_operation_set_page_setup(operation.get(), a4_portrait().get());

  // The operation outlives this call while it prints; the closure lives as long as it does.
  auto* finish = new std::function<void()>(std::move(done));
  g_object_set_data_full(G_OBJECT(operation.get()), "nx-print-done", finish,
                         [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_signal_connect(operation.get(), "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer) {
                     auto* pending = static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(op), "nx-print-done"));
                     if (pending && *pending) std::exchange(*pending, nullptr)();
                     g_object_unref(op);
                   }),
                   nullptr);
  g_object_ref(operation.get());  // released by "finished"
  if (webkit_print_operation_run_dialog(operation.get(), parent) != WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    if (*finish) std::exchange(*finish, nullptr)();
    g_object_unref(operation.get());
  }
}

}  // namespace nx::platform::gtk
