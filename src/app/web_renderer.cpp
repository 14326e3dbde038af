/*
 * Decides from the environment and the render nodes on disk whether to switch the web engine to
 * CPU drawing, and records that decision in the process environment.
 */
#include "app/web_renderer.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace nx {
namespace {

// Mesa's reading of a yes/no variable: anything else leaves its default (hardware) in place.
bool mesa_true(const std::optional<std::string>& value) {
  if (!value) return false;
  std::string lower = *value;
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  constexpr std::array<std::string_view, 5> kTrue = {"1", "y", "yes", "t", "true"};
  return std::ranges::find(kTrue, lower) != kTrue.end();
}

// Unlike the yes/no values, driver names are compared exactly, case included.
bool software_gallium_driver(const std::optional<std::string>& value) {
  return value && (*value == "llvmpipe" || *value == "softpipe");
}

}  // namespace

bool wants_cpu_web_renderer(const EnvLookup& env, bool render_node_usable) {
  // Presence alone counts: even "0" or an empty value is the user's choice and ends the decision.
  if (env(kCpuRenderingVariable)) return false;
  return !render_node_usable || mesa_true(env("LIBGL_ALWAYS_SOFTWARE")) || software_gallium_driver(env("GALLIUM_DRIVER"));
}

bool usable_render_node_exists(const std::filesystem::path& dri_dir) {
  std::error_code ec;
  // With the error_code overloads a missing or unreadable folder throws nothing; the loop ends and
  // the answer is false.
  for (std::filesystem::directory_iterator it(dri_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("renderD") && ::access(it->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

void choose_web_renderer(const EnvLookup& env) {
  if (wants_cpu_web_renderer(env, usable_render_node_exists())) ::setenv(kCpuRenderingVariable, "1", 0);
}

}  // namespace nx
