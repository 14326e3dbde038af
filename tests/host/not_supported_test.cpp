// The README names every granted operation that no host service serves; the list and the
// services must not drift apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/opened_urls.hpp"
#include "app/window_registry.hpp"
#include "bridge/call_router.hpp"
#include "bridge/permissions.hpp"
#include "services/dialog_service.hpp"
#include "services/event_service.hpp"
#include "services/file_service.hpp"
#include "services/link_service.hpp"
#include "services/window_service.hpp"

namespace nx {
namespace {

std::set<std::string> readme_not_supported() {
  std::ifstream in(std::filesystem::path(NX_SOURCE_DIR) / "README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  const auto start = readme.find("## What it does not do on this platform");
  const auto end = readme.find("\n## ", start + 1);
  const std::string section = readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
  std::set<std::string> names;
  const std::regex op("`([a-z]+\\.[A-Za-z]+)`");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), op); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

TEST(NotSupported, TheReadmeNamesExactlyTheGrantedOperationsNoServiceServes) {
  // Every service answers a call without arguments at once (missing-argument texts), so
  // nothing here reaches the window system.
  platform::WindowSystem* windows = nullptr;
  FileScope scope("/nonexistent-data-folder");
  const auto inline_run = [](std::function<void()> work) { work(); };
  DialogService dialogs(windows, scope);
  FileService files({scope, inline_run, inline_run});
  LinkService links(windows);
  EventService events([](const std::string&, const std::string&) {});
  WindowRegistry registry([] {});
  WindowService window_service(windows, registry, events);
  BridgeService* const services[] = {&dialogs, &files, &links, &events, &window_service};
  OpenedUrls opened;
  const CommandEnv commands{opened, [](const char*) -> std::optional<std::string> { return std::nullopt; }};
  const DispatchEnv dispatch{commands, inline_run, inline_run};
  const RouterEnv router{"k", dispatch, services};

  std::set<std::string> unserved;
  for (const auto& permission : granted_operations()) {
    const std::string op(permission.operation);
    if (op == "dialog.open" || op == "dialog.save") continue;  // they open a dialog at once; served
    std::optional<Reply> answer;
    const PageCall call{.operation = op, .args = nlohmann::json::object(), .body = {}, .callback_id = "a",
                        .error_id = "b", .call_key = "k"};
    route_page_call(router, call, {true, "main"}, CallReply([&](Reply r) { answer = std::move(r); }));
    ASSERT_TRUE(answer) << op;
    if (!answer->ok && answer->body == Reply::json_text(not_supported_text(op))) unserved.insert(op);
  }
  EXPECT_EQ(unserved.size(), 103u);
  EXPECT_EQ(readme_not_supported(), unserved);
}

}  // namespace
}  // namespace nx
