#include "platform/gtk/navigation_guard.hpp"

namespace nx::platform::gtk {
namespace {

constexpr const char* kAppPagePrefix = "noggintrix://localhost/";

using Refused = std::function<void(const std::string& uri)>;

// Addresses no frame can show; a link to one is meant for another program.
bool is_external_only(const char* uri) {
  return g_str_has_prefix(uri, "mailto:") || g_str_has_prefix(uri, "tel:");
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  const Refused& refused = *static_cast<Refused*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri) return FALSE;
    // A dropped file must never replace the page.
    if (g_str_has_prefix(uri, "file:")) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (is_external_only(uri)) {
      webkit_policy_decision_ignore(decision);
      if (webkit_navigation_action_is_user_gesture(action)) refused(uri);
      return TRUE;
    }
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Only here does the engine say which frame loads: the top level of a view stays on the
    // app's pages, while frames inside them may show other sites.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (is_app_page_uri(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    if (uri) refused(uri);
    return TRUE;
  }
  return FALSE;
}

// Pages that need no response (about:blank, blob:) never reach the response check, and the
// engine does not say which frame a navigation is for: a top level that has left the app's
// pages anyway is sent back to the page it came from.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED || is_app_page_uri(webkit_web_view_get_uri(view))) return;
  if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
}

}  // namespace

bool is_app_page_uri(const char* uri) { return uri && g_str_has_prefix(uri, kAppPagePrefix); }

void guard_navigation(WebKitWebView* view, Refused refused) {
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new Refused(std::move(refused)),
                        [](gpointer data, GClosure*) { delete static_cast<Refused*>(data); }, GConnectFlags(0));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace nx::platform::gtk
