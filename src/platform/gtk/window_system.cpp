// The GTK 3 + WebKitGTK backend of the window system: the application and its loop, the one
// web context (profile under the app-local-data folder), the three schemes, windows and views.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <set>

#include "platform/gtk/bench_trace.hpp"
#include "platform/gtk/byte_road.hpp"
#include "platform/gtk/color_scheme.hpp"
#include "platform/gtk/file_dialogs.hpp"
#include "platform/gtk/file_drops.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/navigation_guard.hpp"
#include "platform/gtk/overflow_scrolling.hpp"
#include "platform/gtk/print_dialog.hpp"
#include "platform/gtk/scheme_request.hpp"
#include "platform/platform.hpp"

namespace nx::platform {
namespace gtk {
namespace {

constexpr const char* kPageScheme = "noggintrix";
constexpr const char* kLocalFileScheme = "nxfile";
constexpr const char* kPageCallScheme = "nxipc";
// The signal name connected in create_view spells this handler name out after its two colons, so
// the two must change together.
constexpr const char* kMessageHandler = "nxipc";
constexpr const char* kBridgeWorld = "nxhost-bridge";
// Page scripts and the bridge relay are injected only into addresses that match this pattern.
constexpr const char* kBuiltInPattern = "noggintrix://localhost/*";

// The user data is a pointer into config_.hooks, not a copy. The request object takes its own
// reference, so the handler may answer later.
void handle_scheme(WebKitURISchemeRequest* request, gpointer user_data) {
  auto* handler = static_cast<SchemeHandler*>(user_data);
  (*handler)(std::make_unique<GtkSchemeRequest>(request));
}

// Windows and views are tied together by label. start_page or create_window opens a view, views_
// finds it again for later calls, and the window's destroy signal removes it. Closing and printing
// go through post_to_main, so they happen on a later turn than the call that asked for them.
class GtkWindowSystem final : public WindowSystem {
 public:
  explicit GtkWindowSystem(WindowSystemConfig config) : config_(std::move(config)) {
    // Non-unique keeps every process an application of its own, so a second start does not hand
    // its activation to the first.
    app_ = GObjectPtr<GtkApplication>(gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE));
  }

  // Blocks until the loop ends. The first turn runs from the activate signal, when GTK is ready
  // for windows; no release matches the hold taken there, so closing the last window does not end
  // the loop and quit has to.
  void run(std::function<void()> first_turn) override {
    first_turn_ = std::move(first_turn);
    install_default_icon();
    follow_desktop_color_scheme();
    g_signal_connect(app_.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                       auto* me = static_cast<GtkWindowSystem*>(self);
                       // Hold the application until the window registry says it is empty.
                       g_application_hold(G_APPLICATION(me->app_.get()));
                       if (me->first_turn_) me->first_turn_();
                     }),
                     this);
    g_application_run(G_APPLICATION(app_.get()), 0, nullptr);
  }

  void quit() override { g_application_quit(G_APPLICATION(app_.get())); }

  // Starts loading a page before its window exists. The label counts as taken at once, so a second
  // start for it fails, while create_window later picks this view up by the same label.
  Result<void> start_page(const WindowSpec& spec) override {
    if (views_.contains(spec.label)) return fail("the window " + spec.label + " already has a page");
    WebKitWebView* view = open_view(spec);
    if (!view) return fail("the web view of window " + spec.label + " could not be created");
    // A new widget has only a floating reference. Sinking it gives the map real ownership, as
    // there is no container yet to hold the view.
    started_pages_[spec.label] = GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
    return {};
  }

  // Uses the view that start_page left for this label, or opens one now. The window_closed hook is
  // connected only after the view exists, so a failed creation reports through the result alone.
  Result<void> create_window(const WindowSpec& spec) override {
    GObjectPtr<WebKitWebView> started;
    if (const auto it = started_pages_.find(spec.label); it != started_pages_.end()) {
      // Ownership moves to the local, which keeps the view alive until the container below has
      // taken its own reference.
      started = std::move(it->second);
      started_pages_.erase(it);
    }
    GtkWidget* window = gtk_application_window_new(app_.get());
    if (!window) {
      // The view dies with the local on return, so its plain pointer has to leave views_ first.
      if (started) forget_view(spec.label);
      return fail("the window " + spec.label + " could not be created");
    }
    gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
    gtk_window_set_resizable(GTK_WINDOW(window), spec.resizable);

    WebKitWebView* view = started ? started.get() : open_view(spec);
    if (!view) {
      gtk_widget_destroy(window);
      return fail("the web view of window " + spec.label + " could not be created");
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    if (spec.accepts_file_drops) accept_file_drops(view, spec.label, config_.hooks);

    // The signal needs the label for as long as the window lives; the closure's own destroy
    // function deletes this copy.
    auto* label = new std::string(spec.label);
    g_object_set_data(G_OBJECT(window), "nx-system", this);
    g_signal_connect_data(
        window, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer data) {
          auto* self = static_cast<GtkWindowSystem*>(g_object_get_data(G_OBJECT(w), "nx-system"));
          const std::string closed = *static_cast<std::string*>(data);
          // The view is forgotten before the hook runs, so has_window already answers false for
          // this label inside window_closed.
          self->forget_view(closed);
          if (self->config_.hooks.window_closed) self->config_.hooks.window_closed(closed);
        }),
        label, [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags(0));
    // A close while the window prints waits for the printing to end.
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                       GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
                       if (!WEBKIT_IS_WEB_VIEW(child)) return FALSE;
                       // TRUE stops GTK from destroying the window; the close is then remembered
                       // and carried out when the printing ends. FALSE lets the normal close go
                       // on.
                       return static_cast<GtkWindowSystem*>(self)->defer_close_while_printing(view_label(WEBKIT_WEB_VIEW(child)));
                     }),
                     this);
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    return {};
  }

  // Hands work to the main loop, also from another thread, since GLib lets any thread add a
  // source. Default priority keeps it from waiting behind idle work such as redraws. The heap copy
  // is deleted when the source is removed after its single run.
  void post_to_main(std::function<void()> work) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  // Returns at once; the dialog stays open until a response destroys it, or until its parent
  // window goes.
  void show_message(std::string_view text) override {
    GtkWidget* dialog = gtk_message_dialog_new(main_window(), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                               "%s", std::string(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), config_.product_name.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
  }

  Result<void> open_uri_with_default_handler(std::string_view uri) override {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(std::string(uri).c_str(), nullptr, &error)) {
      // The text is copied before the error is freed, because message would otherwise point into
      // released memory.
      std::string message = error ? error->message : "the link could not be opened";
      g_clear_error(&error);
      return fail(message);
    }
    return {};
  }

  void show_open_dialog(const std::string& title, const std::vector<FileFilter>& filters, PathCallback done) override {
    run_open_dialog(main_window(), title, filters, std::move(done));
  }

  void show_save_dialog(const std::string& title, const std::string& default_path, const std::vector<FileFilter>& filters,
                        PathCallback done) override {
    run_save_dialog(main_window(), title, default_path, filters, std::move(done));
  }

  Result<void> show_window(const std::string& label) override {
    // A page that was started but has no window yet also ends here, although has_window says true
    // for its label.
    GtkWindow* window = window_of(label);
    if (!window) return fail("window not found: " + label);
    gtk_widget_show(GTK_WIDGET(window));
    return {};
  }

  Result<void> focus_window(const std::string& label) override {
    GtkWindow* window = window_of(label);
    if (!window) return fail("window not found: " + label);
    gtk_window_present(window);
    // window_of has just found this label, so the lookup cannot add an empty entry to the map.
    gtk_widget_grab_focus(GTK_WIDGET(views_[label]));
    return {};
  }

  bool has_window(const std::string& label) const override { return views_.contains(label); }

  // Success means that the dialog was queued, not that anything was printed. A label already
  // printing also gets success, without a second dialog.
  Result<void> print_window(const std::string& label) override {
    if (!views_.contains(label)) return fail("window not found: " + label);
    queue_print(label);
    return {};
  }

  // Only asks for the close: the window goes on a later turn, or after its print job, and
  // window_closed tells when it has happened.
  Result<void> close_window(const std::string& label) override {
    if (!views_.contains(label)) return fail("window not found: " + label);
    close_when_idle(label);
    return {};
  }

  // The script's result and its errors are dropped, and an unknown label is ignored. The length of
  // -1 makes WebKit read up to the closing zero byte.
  void run_page_script(const std::string& label, const std::string& script) override {
    const auto it = views_.find(label);
    if (it == views_.end()) return;
    webkit_web_view_evaluate_javascript(it->second, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

 private:
  // Without a container a widget is its own top level, so a view that has no window yet fails the
  // window test and gives null.
  GtkWindow* window_of(const std::string& label) {
    const auto it = views_.find(label);
    if (it == views_.end()) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(it->second));
    return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  }

  // Null when there is no main view or it has no window; dialogs then open without a parent.
  GtkWindow* main_window() { return main_view_ ? window_of(view_label(main_view_)) : nullptr; }

  void install_default_icon() {
    // 32 by 32 pixels of four bytes make 4096 bytes; with any other size no icon is set, as the
    // pixbuf would read past the data or show it askew.
    if (config_.default_icon_rgba.size() != 32 * 32 * 4) return;
    // The pixbuf points into config_ and copies nothing, so those bytes must stay unchanged while
    // the icon is in use.
    GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(config_.default_icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                        32, 32, 32 * 4, nullptr, nullptr));
    gtk_window_set_default_icon(icon.get());
  }

  // The dialog runs on a later turn, so the request that asked for it is answered first.
  void queue_print(const std::string& label) {
    // The label is marked when the print is queued, not when the dialog opens. A second request is
    // dropped, and a close that comes in between already waits.
    if (!printing_.insert(label).second) return;
    post_to_main([this, label] {
      // The window may have closed since the print was queued, so the view is looked up again; the
      // mark is then taken back, or a later window of this label could neither print nor close.
      const auto it = views_.find(label);
      if (it == views_.end()) {
        printing_.erase(label);
        return;
      }
      run_print_dialog(it->second, window_of(label), [this, label] {
        // This must come before the close, which would otherwise find the label still printing and
        // put itself off again. It runs after a cancelled dialog too.
        printing_.erase(label);
        if (close_after_print_.erase(label) > 0) close_when_idle(label);
      });
    });
  }

  // The later turn keeps a view from being destroyed inside its own signal or request. Printing is
  // checked on that turn, so a print that began in the meantime still holds the close back.
  void close_when_idle(const std::string& label) {
    post_to_main([this, label] {
      if (defer_close_while_printing(label)) return;
      if (GtkWindow* window = window_of(label)) gtk_widget_destroy(GTK_WIDGET(window));
    });
  }

  // The print operation renders from the view; destroying it mid-way would lose the job.
  bool defer_close_while_printing(const std::string& label) {
    // Returns true when the close was put off. Repeated closes leave one entry in the set, so the
    // window is closed once.
    if (!printing_.contains(label)) return false;
    close_after_print_.insert(label);
    return true;
  }

  // Drops plain pointers only and releases no reference. When the main view goes, the next view
  // opened becomes the main one.
  void forget_view(const std::string& label) {
    const auto it = views_.find(label);
    if (it == views_.end()) return;
    if (it->second == main_view_) main_view_ = nullptr;
    views_.erase(it);
  }

  // Runs its body once, for the first view; the extension and the schemes have to be in place
  // before any page loads.
  void ensure_context() {
    if (context_) return;
    const std::string cache_dir = config_.data_dir + "/cache";
    GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", config_.data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    context_ = GObjectPtr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(data.get()));
    WebKitWebContext* ctx = context_.get();
    // The origin carries no trailing slash, because the extension adds one itself when it compares
    // addresses.
    load_byte_road_extension(ctx, std::string(kPageScheme) + "://localhost");
    // Each handler lives as long as this object, which outlives the loop.
    webkit_web_context_register_uri_scheme(ctx, kPageScheme, handle_scheme, &config_.hooks.page_file, nullptr);
    webkit_web_context_register_uri_scheme(ctx, kLocalFileScheme, handle_scheme, &config_.hooks.local_file, nullptr);
    webkit_web_context_register_uri_scheme(ctx, kPageCallScheme, handle_scheme, &config_.hooks.page_call, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
    for (const char* scheme : {kPageScheme, kLocalFileScheme, kPageCallScheme}) {
      // Secure schemes are treated like https, so pages using them are not held back as mixed
      // content. CORS lets a page of one scheme make requests to another under the usual header
      // rules.
      webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    if (config_.automation) {
      webkit_web_context_set_automation_allowed(ctx, TRUE);
      g_signal_connect(ctx, "automation-started", G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, static_cast<GtkWindowSystem*>(self)->config_.product_name.c_str());
                         webkit_application_info_set_version(info, 1, 0, 4);
                         webkit_automation_session_set_application_info(session, info);
                         webkit_application_info_unref(info);
                         // The session is given the main view that already exists instead of a new
                         // one; the pointer is null if none is open.
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer me) -> WebKitWebView* {
                                            return static_cast<GtkWindowSystem*>(me)->main_view_;
                                          }),
                                          self);
                       }),
                       this);
    }
  }

  // A window's view with its page loading; the window itself may come later.
  WebKitWebView* open_view(const WindowSpec& spec) {
    ensure_context();
    WebKitWebView* view = create_view(spec.label);
    if (!view) return nullptr;
    // The label is attached before loading starts, since the page's very first scheme request
    // already reads it from the view.
    set_view_label(view, spec.label);
    // Set only after create_view, which takes an empty main_view_ as the sign to build a view
    // directly on the web context.
    if (!main_view_) main_view_ = view;
    // Ending an automation session or the page's window.close() closes the view; its window
    // closes through the normal path.
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer self) {
                       static_cast<GtkWindowSystem*>(self)->close_when_idle(view_label(v));
                     }),
                     this);
    // The page's window.print() gets the same dialog as print_window.
    g_signal_connect(view, "print", G_CALLBACK(+[](WebKitWebView* v, WebKitPrintOperation*, gpointer self) -> gboolean {
                       static_cast<GtkWindowSystem*>(self)->queue_print(view_label(v));
                       return TRUE;
                     }),
                     this);
    attach_bench_trace(view);
    // Entered before the load, so that a message from the page finds its view and address.
    views_[spec.label] = view;
    webkit_web_view_load_uri(view, spec.url.c_str());
    return view;
  }

  WebKitWebView* create_view(const std::string& label) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The message signal passes the content manager and not the view, so the manager carries the
    // label as well.
    g_object_set_data_full(G_OBJECT(content), "nx-window-label", g_strdup(label.c_str()), g_free);
    const char* allow[] = {kBuiltInPattern, nullptr};
    for (const auto& source : config_.page_scripts) {
      WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }
    // The message channel exists only in the bridge's own world, and only the top frame of a
    // built-in page runs a script there: no other frame, whatever its origin, can post to it.
    WebKitUserScript* relay =
        webkit_user_script_new_for_world(config_.bridge_world_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, allow, nullptr);
    webkit_user_content_manager_add_script(content, relay);
    webkit_user_script_unref(relay);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, kBridgeWorld);
    g_signal_connect(content, "script-message-with-reply-received::nxipc",
                     G_CALLBACK(+[](WebKitUserContentManager* ucm, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                       const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(ucm), "nx-window-label"));
                       static_cast<GtkWindowSystem*>(self)->on_script_message(label ? label : "", value, reply);
                       // TRUE claims the message; the answer itself may follow later through the
                       // kept reply object.
                       return TRUE;
                     }),
                     this);
    WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    GtkWidget* widget = nullptr;
    // These properties can be set only while the view is being built, hence g_object_new with two
    // different sets. A related view takes its context from the main view, so it is not passed
    // again.
    if (main_view_) {
      // A related view shares the main view's web process, profile and bridge.
      widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", main_view_, "user-content-manager", content,
                                       "website-policies", policies, nullptr));
    } else {
      widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                       content, "website-policies", policies, "is-controlled-by-automation",
                                       config_.automation ? TRUE : FALSE, nullptr));
    }
    // The view holds references of its own to both objects, so the ones from their creation are
    // given back here.
    g_object_unref(policies);
    g_object_unref(content);
    if (!widget) return nullptr;
    auto* view = WEBKIT_WEB_VIEW(widget);
    // Receives a pointer into config_, which must outlive the view.
    serve_byte_road(view, &config_.hooks.byte_call);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    paint_overflow_scrolling_with_page(settings);
    // Only the presence of the variable counts; an empty value turns it on too.
    if (g_getenv("NX_CONSOLE_TO_STDOUT")) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    // The label is captured by value, as the guard can call this long after create_view has
    // returned.
    guard_navigation(view, [this, label](const std::string& uri) {
      if (config_.hooks.navigation_refused) config_.hooks.navigation_refused(label, uri);
    });
    return view;
  }

  // Refuses at once when there is no hook or the value is not a string; otherwise passes the text
  // on with a reply function that can be called later.
  void on_script_message(const std::string& label, JSCValue* value, WebKitScriptMessageReply* reply) {
    if (!config_.hooks.script_message || !jsc_value_is_string(value)) {
      webkit_script_message_reply_return_error_message(reply, "the page call is not a text message");
      return;
    }
    char* text = jsc_value_to_string(value);
    ScriptMessage message;
    message.json = text ? text : "";
    g_free(text);
    // If the view is already forgotten, page_uri stays empty and the message still goes through
    // with its label.
    if (const auto it = views_.find(label); it != views_.end()) {
      const char* uri = webkit_web_view_get_uri(it->second);
      message.page_uri = uri ? uri : "";
    }
    message.window_label = label;
    // This reference keeps the reply usable after the signal returns. The reply function gives it
    // back, so it has to be called exactly once.
    webkit_script_message_reply_ref(reply);
    // The answer string must be made in the caller's own script context, so that context is kept
    // alive along with the reply.
    GObjectPtr<JSCContext> context = GObjectPtr<JSCContext>::ref(jsc_value_get_context(value));
    message.reply = [reply, context](std::string answer) {
      GObjectPtr<JSCValue> result(jsc_value_new_string(context.get(), answer.c_str()));
      webkit_script_message_reply_return_value(reply, result.get());
      webkit_script_message_reply_unref(reply);
    };
    config_.hooks.script_message(std::move(message));
  }

  // Declared first and so destroyed last: the scheme handlers, the byte road and the icon point
  // into it.
  WindowSystemConfig config_;
  GObjectPtr<GtkApplication> app_;
  GObjectPtr<WebKitWebContext> context_;
  // Not owned. It is the view that later ones are related to, the parent for dialogs and the view
  // given to automation.
  WebKitWebView* main_view_ = nullptr;
  // Plain pointers: a view is kept alive by its window, or by started_pages_ until it has one.
  std::map<std::string, WebKitWebView*> views_;
  std::map<std::string, GObjectPtr<WebKitWebView>> started_pages_;  // loading, no window yet
  std::set<std::string> printing_;           // a print dialog is queued, open or printing
  std::set<std::string> close_after_print_;  // closed while printing: closes when it ends
  std::function<void()> first_turn_;
};

}  // namespace
}  // namespace gtk

// gtk_init_check reports a missing display where gtk_init would end the process. It comes first
// because the constructor already creates a GTK object.
Result<std::unique_ptr<WindowSystem>> create_window_system(WindowSystemConfig config) {
  if (!gtk_init_check(nullptr, nullptr)) return fail("the window system cannot be started: no display could be opened");
  return std::unique_ptr<WindowSystem>(std::make_unique<gtk::GtkWindowSystem>(std::move(config)));
}

}  // namespace nx::platform
