#include "app/startup.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.hpp"
#include "app/app_local_data.hpp"
#include "app/identity.hpp"
#include "app/main_loop_post.hpp"
#include "app/opened_urls.hpp"
#include "app/page_scripts.hpp"
#include "app/web_renderer.hpp"
#include "app/window_registry.hpp"
#include "bridge/call_key.hpp"
#include "bridge/call_router.hpp"
#include "bridge/page_call_endpoint.hpp"
#include "services/dialog_service.hpp"
#include "services/event_service.hpp"
#include "services/file_scope.hpp"
#include "services/file_service.hpp"
#include "services/link_service.hpp"
#include "services/local_file_server.hpp"
#include "services/page_file_server.hpp"
#include "services/window_service.hpp"
#include "support/fatal.hpp"
#include "support/private_folder.hpp"
#include "support/worker_pool.hpp"

namespace nx {
namespace {

constexpr std::string_view kAutomationFlag = "--automation";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

int run(int argc, char** argv) {
  const std::vector<std::string> args_after_program(argv + std::min(argc, 1), argv + argc);
  const bool automation = std::ranges::find(args_after_program, kAutomationFlag) != args_after_program.end();
  const EnvLookup env = process_environment();
  // First of all: no thread exists yet, and the web processes started later inherit it.
  choose_web_renderer(env);
  const std::string data_dir = find_app_local_data_dir(env).value_or("");

  // 1. The builder: everything the window system will need once it exists.
  platform::WindowSystemConfig builder;
  builder.product_name = std::string(identity::kProductName);
  builder.automation = automation;
  platform::WindowSystem* windows = nullptr;

  // 2-4. The host services, in order: dialogs, files, links.
  std::string call_key;
  try {
    call_key = generate_call_key();
  } catch (const std::exception& e) {
    fatal_exit(std::string("the host bridge cannot be built: ") + e.what());
  }
  FileScope file_scope(data_dir);
  WorkerPool workers;
  const auto run_task = [&workers](std::function<void()> task) { workers.submit(std::move(task)); };
  MainLoopPost main_loop;
  const auto post_to_main = [&main_loop](std::function<void()> work) { main_loop(std::move(work)); };
  DialogService dialogs(windows, file_scope);
  builder.page_scripts.push_back(replace_all(std::string(page_scripts::kBridge), "__NX_CALL_KEY__", call_key));
  builder.bridge_world_script = std::string(page_scripts::kBridgeRelay);
  builder.page_scripts.emplace_back(page_scripts::kDialog);
  FileService files({file_scope, run_task, post_to_main});
  LinkService links(windows);
  builder.page_scripts.emplace_back(page_scripts::kLink);
  EventService events([&windows](const std::string& label, const std::string& script) {
    windows->run_page_script(label, script);
  });
  WindowRegistry registry([&windows] { windows->quit(); });
  WindowService window_service(windows, registry, events);

  // 5-6. The set-up step's state and the command handler.
  OpenedUrls opened_urls;
  const CommandEnv command_env{opened_urls, env,
                               [&links](std::string_view url) { return links.open_outside(url); },
                               [&windows] { return windows; },
                               &platform::installed_font_families};
  const DispatchEnv dispatch_env{command_env, run_task, post_to_main};
  BridgeService* const services[] = {&dialogs, &files, &links, &events, &window_service};
  const RouterEnv router{call_key, dispatch_env, services};
  PageCallEndpoint endpoint(router);

  // 7. The context, built on its own thread.
  AppContext context = build_app_context_on_thread();
  builder.default_icon_rgba = context.default_icon_rgba;

  PageFileServer page_files(context.page_files);
  builder.hooks.page_file = [&page_files](auto request) { page_files.serve(std::move(request)); };
  LocalFileServer local_files(file_scope);
  builder.hooks.local_file = [&local_files](auto request) { local_files.serve(std::move(request)); };
  builder.hooks.page_call = [&endpoint](auto request) { endpoint.on_request(std::move(request)); };
  builder.hooks.script_message = [&endpoint](platform::ScriptMessage message) {
    endpoint.on_script_message(std::move(message));
  };
  builder.hooks.byte_call = [&endpoint](platform::ByteCall call) { endpoint.on_byte_call(std::move(call)); };
  builder.hooks.window_closed = [&registry, &events](const std::string& label) {
    events.forget_window(label);
    registry.remove(label);
  };
  builder.hooks.navigation_refused = [&links](const std::string&, const std::string& uri) {
    if (auto opened = links.open_outside(uri); !opened) std::fprintf(stderr, "noggintrix: %s\n", opened.error().c_str());
  };
  builder.hooks.drag_entered = [&events](const std::string&) { events.emit("drag-enter", nlohmann::json::object()); };
  builder.hooks.drag_left = [&events](const std::string&) { events.emit("drag-leave", nlohmann::json::object()); };
  builder.hooks.files_dropped = [&events, &file_scope](const std::string&, std::vector<std::string> paths) {
    for (const auto& path : paths) {
      std::error_code ec;
      if (std::filesystem::is_directory(path, ec)) file_scope.admit_tree(path);
      else file_scope.admit_file(path);
    }
    events.emit("drag-drop", {{"paths", paths}});
  };

  // 8. The application. Without a data folder the web view still needs a profile: a private
  // one for this run only, never the working folder.
  std::optional<PrivateFolder> private_profile;
  if (data_dir.empty()) {
    auto made = PrivateFolder::create("noggintrix-profile-");
    if (!made) fatal_exit("the application could not be run: " + made.error());
    private_profile.emplace(std::move(*made));
  }
  builder.data_dir = private_profile ? private_profile->path() : data_dir;
  // A fatal error skips every destructor: the private profile goes first.
  const auto fatal = [&private_profile](const std::string& message) {
    if (private_profile) private_profile->remove();
    fatal_exit(message);
  };
  auto built = platform::create_window_system(std::move(builder));
  if (!built) fatal("the application could not be run: " + built.error());
  std::unique_ptr<platform::WindowSystem> window_system = std::move(*built);
  windows = window_system.get();
  main_loop.open(windows);

  // 9. The start-up files are stored before the page can ask for them; the page starts loading
  // before the loop runs, as its web process is the slowest part of a start.
  std::error_code ec;
  const std::string cwd = std::filesystem::current_path(ec).string();
  auto kept = keep_startup_arguments(args_after_program, ec ? std::string() : cwd);
  if (!kept) fatal("Failed to setup app: " + kept.error());
  for (const auto& arg : *kept) {
    if (const auto path = startup_argument_path(arg)) file_scope.admit_file(*path);
  }
  opened_urls.store(std::move(*kept));
  registry.add(context.main_window.label);
  if (auto started = windows->start_page(context.main_window); !started) fatal("Failed to setup app: " + started.error());

  // 10. The loop; the first turn opens main around its page.
  window_system->run([&] {
    if (auto created = windows->create_window(context.main_window); !created) {
      fatal("Failed to setup app: " + created.error());
    }
  });

  // Tasks still running are abandoned, not awaited: nothing they use is freed under them, and
  // their answers go nowhere.
  main_loop.close();
  window_system.reset();
  if (private_profile) private_profile->remove();
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace nx
