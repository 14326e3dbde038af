// Where the web engine draws. Its GL path pays off on a GPU; where GL could only be Mesa's
// software rasteriser, the engine's CPU renderer draws the same frames sooner and with far less
// memory (every texture and tile of the GL path is CPU memory there).
#pragma once

#include <filesystem>

#include "app/app_local_data.hpp"

namespace nx {

// The engine's own switch; whatever the user set in it is left alone.
inline constexpr const char* kCpuRenderingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// True when the CPU renderer should be asked for: GL would be software (no render node this
// process can open, or Mesa told to use software) and the user has not set the switch.
bool wants_cpu_web_renderer(const EnvLookup& env, bool render_node_usable);

// Whether dri_dir holds a render node (renderD*) this process may open for reading and writing.
bool usable_render_node_exists(const std::filesystem::path& dri_dir = "/dev/dri");

// Sets the switch when wanted. Call before any thread or web process starts: the engine's
// processes inherit it, and the environment must not change under other threads.
void choose_web_renderer(const EnvLookup& env);

}  // namespace nx
