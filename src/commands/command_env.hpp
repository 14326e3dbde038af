// What host commands may reach of the host: the start-up file list, the environment, the window
// operations of later commands, and the installed font families. Built once by the start-up;
// commands never own state.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_local_data.hpp"
#include "app/opened_urls.hpp"
#include "support/result.hpp"

namespace nx {
namespace platform {
class WindowSystem;
}

struct CommandEnv {
  OpenedUrls& opened_urls;
  EnvLookup env;
  // Hands a link to the desktop's default handler; waits for its answer.
  std::function<Result<void>(std::string_view)> open_link = nullptr;
  // The window system while the loop runs; empty or null without one.
  std::function<platform::WindowSystem*()> windows = {};
  // Of some font family names, those drawn with a font of their own; may run on any thread.
  std::function<std::vector<std::string>(const std::vector<std::string>&)> font_families = {};
};

using CommandResult = Result<nlohmann::json>;

}  // namespace nx
