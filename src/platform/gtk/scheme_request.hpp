// A WebKit custom-scheme request behind the platform's SchemeRequest.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/platform.hpp"

namespace nx::platform::gtk {

// Holds its own reference on the request, so a handler may keep the object and answer after the
// scheme callback has returned.
class GtkSchemeRequest final : public SchemeRequest {
 public:
  explicit GtkSchemeRequest(WebKitURISchemeRequest* request) : request_(GObjectPtr<WebKitURISchemeRequest>::ref(request)) {}

  std::string path() const override;
  std::string method() const override;
  std::optional<std::string> header(std::string_view name) const override;
  // The limit is where reading stops, not an exact cut: a longer body arrives with more than limit
  // bytes, so compare its size before using it.
  void take_body(std::size_t limit, std::function<void(std::string)> done) override;
  std::string page_uri() const override;
  std::string window_label() const override;
  void respond(Response response) override;
  void respond_with_file(const std::string& path, std::string_view content_type,
                         std::vector<std::pair<std::string, std::string>> headers) override;
  void refuse(std::string_view reason) override;

 private:
  // The shared end of respond and respond_with_file; refuse does not pass through it.
  void finish(GInputStream* stream, gint64 length, int status, std::string_view content_type,
              const std::vector<std::pair<std::string, std::string>>& headers);
  GObjectPtr<WebKitURISchemeRequest> request_;
};

// The label a window's web view was registered under.
void set_view_label(WebKitWebView* view, const std::string& label);
// Returns an empty string when the view is null or has no label.
std::string view_label(WebKitWebView* view);

}  // namespace nx::platform::gtk
