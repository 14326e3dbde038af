// Each scroll area the engine scrolls on its own thread is a composited layer with its own
// tiles, about 10 MB for the content column at the app's size on the CPU renderer. The app has
// one document and one such column, so scrolling it on the page's thread costs little and keeps
// that memory free; what is drawn is the same.
#include "platform/gtk/overflow_scrolling.hpp"

namespace nx::platform::gtk {

bool paint_overflow_scrolling_with_page(WebKitSettings* settings) {
  constexpr const char* kFeature = "AsyncOverflowScrolling";
  WebKitFeatureList* features = webkit_settings_get_all_features();
  bool found = false;
  for (gsize i = 0; i < webkit_feature_list_get_length(features) && !found; ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), kFeature) != 0) continue;
    webkit_settings_set_feature_enabled(settings, feature, FALSE);
    found = true;
  }
  webkit_feature_list_unref(features);
  return found;
}

}  // namespace nx::platform::gtk
