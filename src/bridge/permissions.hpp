// The permission table: the dotted bridge operations a built-in page may call. Compiled-in
// data, read-only; anything not listed is refused.
#pragma once

#include <span>
#include <string_view>

#include "bridge/page_call.hpp"

namespace nx {

struct Permission {
  std::string_view operation;
  std::string_view window_pattern;  // "*" matches every window
};

std::span<const Permission> granted_operations();
// Names of the file service's scopes; they grant no operation.
std::span<const std::string_view> file_scope_names();

bool is_granted(std::string_view operation, const CallOrigin& origin);

std::string not_allowed_text(std::string_view operation);

}  // namespace nx
