/*
 * Keeps GTK's prefer-dark setting matched to the desktop's preference. The theme gives a first
 * answer at once, which stands until the session bus replies from the main loop. Once the portal
 * proxy exists, its change signal is connected before the current value is requested, so a change
 * in between is not missed. Without a proxy the theme decides, and each path ends in the same
 * setter.
 */
#include "platform/gtk/color_scheme.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace nx::platform::gtk {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";

// The portal's value: 1 prefers dark, 2 prefers light, 0 no preference.
std::optional<bool> dark_from_portal_value(GVariant* value) {
  while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) value = g_variant_get_variant(value);
  // The loop above peels every variant layer first, because the reply to Read can wrap the number
  // once more than SettingChanged does. Anything but a uint32 counts as no answer.
  if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return std::nullopt;
  const guint32 scheme = g_variant_get_uint32(value);
  if (scheme == 1) return true;
  if (scheme == 2) return false;
  return std::nullopt;
}

bool dark_from_gtk_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gchar* theme = nullptr;
  gboolean prefer_dark = FALSE;
  g_object_get(settings, "gtk-theme-name", &theme, "gtk-application-prefer-dark-theme", &prefer_dark, nullptr);
  const std::string name = theme ? theme : "";
  g_free(theme);
  // The length check keeps the pointer inside the string: "Adwaita-dark" has 12 characters, so the
  // comparison starts at index 7, while a name under 5 characters is never dark by name.
  const bool dark_theme = name.size() >= 5 && g_ascii_strcasecmp(name.c_str() + name.size() - 5, "-dark") == 0;
  return prefer_dark || dark_theme;
}

void apply(bool dark) {
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
  }
}

void on_setting_changed(GDBusProxy*, gchar*, gchar* signal, GVariant* parameters, gpointer) {
  // The proxy passes on every signal of the interface, and g_variant_get needs parameters of
  // exactly the given shape, so the name is checked before unpacking.
  if (g_strcmp0(signal, "SettingChanged") != 0) return;
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The & makes both strings borrowed from parameters, so they are not freed; value is a new
  // reference and is released below.
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  if (g_strcmp0(ns, kAppearance) == 0 && g_strcmp0(key, kColorScheme) == 0) {
    apply(dark_from_portal_value(value).value_or(false));
  }
  if (value) g_variant_unref(value);
}

void on_read(GObject* source, GAsyncResult* result, gpointer) {
  // A failed call or one past the 2000 ms limit gives null, which leaves dark empty.
  GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, nullptr);
  std::optional<bool> dark;
  if (reply) {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    dark = dark_from_portal_value(value);
    if (value) g_variant_unref(value);
    g_variant_unref(reply);
  }
  // No portal, or no preference there: the GTK theme decides.
  apply(dark.value_or(dark_from_gtk_theme()));
}

void on_proxy(GObject*, GAsyncResult* result, gpointer) {
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, nullptr);
  if (!proxy) {
    // Without a portal the GTK theme is the preference, including when it changes.
    g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name",
                     G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { apply(dark_from_gtk_theme()); }), nullptr);
    apply(dark_from_gtk_theme());
    return;
  }
  g_signal_connect(proxy, "g-signal", G_CALLBACK(on_setting_changed), nullptr);  // the proxy lives for the run
  g_dbus_proxy_call(proxy, "Read", g_variant_new("(ss)", kAppearance, kColorScheme), G_DBUS_CALL_FLAGS_NONE, 2000,
                    nullptr, on_read, nullptr);
}

}  // namespace

void follow_desktop_color_scheme() {
  apply(dark_from_gtk_theme());
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr, kPortalName,
                           kPortalPath, kSettingsInterface, nullptr, on_proxy, nullptr);
}

}  // namespace nx::platform::gtk
