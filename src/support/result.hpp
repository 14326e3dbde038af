// Results that cross module boundaries: a value or one English error text.
#pragma once

#include <expected>
#include <string>

namespace nx {

template <typename T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected<std::string>(std::move(text)); }

}  // namespace nx
