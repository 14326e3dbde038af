/*
 * Finds a page call's command by exact name in a table and runs it where its entry says: directly
 * on the calling thread, through the supplied task runner, or on a new detached thread. The last
 * two compute the answer there and post its sending back to the main loop.
 */
#include "bridge/dispatcher.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <thread>

#include "commands/commands.hpp"

namespace nx {
namespace {

constexpr auto kCommands = std::to_array<CommandSpec>({
    {"get_opened_urls", RunsOn::MainThread, &commands::get_opened_urls},
    {"get_app_local_data_dir", RunsOn::MainThread, &commands::get_app_local_data_dir},
    {"get_diagnostics", RunsOn::MainThread, &commands::get_diagnostics},
    {"download_owned_pack", RunsOn::Thread, &commands::download_owned_pack},
    {"open_noggintrix_url", RunsOn::MainThread, &commands::open_noggintrix_url},
    {"print_pdf", RunsOn::MainThread, &commands::print_pdf},
    {"close_print_window", RunsOn::MainThread, &commands::close_print_window},
    {"find_font_families", RunsOn::Task, &commands::find_font_families},
});

Reply to_reply(const CommandResult& result) {
  return result ? Reply::value(*result) : Reply::error(result.error());
}

}  // namespace

std::span<const CommandSpec> host_commands() { return kCommands; }

std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

bool dispatch_command(const DispatchEnv& env, const PageCall& call, const CallReply& reply) {
  return dispatch_command(env, call, reply, kCommands);
}

bool dispatch_command(const DispatchEnv& env, const PageCall& call, const CallReply& reply,
                      std::span<const CommandSpec> table) {
  const auto it = std::ranges::find(table, call.operation, &CommandSpec::name);
  // Nothing has been sent at this point, so the caller can still give its own not-found answer.
  if (it == table.end()) return false;
  if (it->runs_on == RunsOn::MainThread) {
    reply.send(to_reply(it->run(env.commands, call.args)));
    return true;
  }
  // The arguments and reply are copied because the call may be gone when the task runs; the
  // command environment is held by reference and must outlive it.
  auto task = [run = it->run, &commands = env.commands, args = call.args, reply, post = env.post_to_main] {
    // The shared pointer keeps the posted lambda copyable, and lets it move the answer out
    // although its own captures are const.
    auto answer = std::make_shared<Reply>(to_reply(run(commands, args)));
    post([reply, answer] { reply.send(std::move(*answer)); });
  };
  if (it->runs_on == RunsOn::Task) {
    env.run_task(std::move(task));
    return true;
  }
  try {
    std::thread(std::move(task)).detach();  // abandoned, like the pool's tasks, at exit
  } catch (const std::system_error&) {
    // The task never ran, so this is the call's single answer, sent directly from the calling
    // thread.
    reply.send(Reply::error("The command could not be started."));
  }
  return true;
}

}  // namespace nx
