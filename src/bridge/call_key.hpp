// The per-run call key: placed in the page's bridge script, required on every page call.
#pragma once

#include <string>
#include <string_view>

namespace nx {

// 32 random bytes from the operating system's CSPRNG, as hexadecimal.
std::string generate_call_key();
// Constant-time comparison, so the key cannot be guessed byte by byte.
bool call_key_matches(std::string_view expected, std::string_view given);

}  // namespace nx
