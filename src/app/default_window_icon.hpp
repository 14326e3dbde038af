// The 32 x 32 RGBA icon of every window that sets none of its own (generated from icons/).
#pragma once

#include <cstdint>
#include <span>

namespace nx {

std::span<const std::uint8_t> default_window_icon_rgba();

}  // namespace nx
