// dispatch_command: matches a host command by its exact name and answers the call once, at once
// for main-thread commands, later through the main loop for task commands.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "bridge/page_call.hpp"
#include "commands/command_env.hpp"

namespace nx {

// Thread: a task that may wait on the network without end (no time-outs) gets a thread of its
// own, so it never holds one of the pool's workers that the file service needs.
enum class RunsOn { MainThread, Task, Thread };

struct CommandSpec {
  std::string_view name;
  RunsOn runs_on;
  CommandResult (*run)(const CommandEnv&, const nlohmann::json& args);
};

std::span<const CommandSpec> host_commands();

struct DispatchEnv {
  const CommandEnv& commands;
  // Runs work on the worker pool; the work posts its answer back itself.
  std::function<void(std::function<void()>)> run_task;
  // Hands a closure to the main loop; every answer goes out from there.
  std::function<void(std::function<void()>)> post_to_main;
};

// False when no command has that name; then the caller rejects the call.
bool dispatch_command(const DispatchEnv& env, const PageCall& call, const CallReply& reply);
// The same over another command table (tests).
bool dispatch_command(const DispatchEnv& env, const PageCall& call, const CallReply& reply,
                      std::span<const CommandSpec> table);

std::string not_found_text(std::string_view name);

}  // namespace nx
