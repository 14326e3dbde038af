#include "ascii_script.hpp"

#include <cstdint>

namespace nx::tools {

namespace {

// The characters past ASCII that JavaScript reads as white space or as a line end.
bool is_js_space(char32_t c) {
  return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Emoji and pictographic symbols: never part of a name, so their UTF-16 halves are safe anywhere.
bool is_symbol_plane_character(char32_t c) { return c >= 0x1F000 && c <= 0x1FAFF; }

// One UTF-8 character at `at`; its length, or 0 when the bytes are not one.
std::size_t decode(std::string_view text, std::size_t at, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  // Each form's length, the bits its lead byte carries, and the least character it may encode.
  struct Form {
    std::uint8_t first, last;
    std::size_t length;
    std::uint8_t bits;
    char32_t smallest;
  };
  constexpr Form kForms[] = {{0xC2, 0xDF, 2, 0x1F, 0x80}, {0xE0, 0xEF, 3, 0x0F, 0x800}, {0xF0, 0xF4, 4, 0x07, 0x10000}};
  const Form* form = nullptr;
  for (const Form& candidate : kForms) {
    if (lead >= candidate.first && lead <= candidate.last) form = &candidate;
  }
  if (!form) return 0;
  const std::size_t length = form->length;
  const char32_t smallest = form->smallest;
  c = lead & form->bits;
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

void append_unit(std::string& out, char32_t unit) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// `.raw` anywhere (String.raw, or a tag reading its strings' raw text).
bool reads_raw_text(std::string_view js) {
  for (std::size_t at = js.find("raw"); at != std::string_view::npos; at = js.find("raw", at + 1)) {
    if (at + 3 < js.size() && is_name_character(js[at + 3])) continue;
    std::size_t before = at;
    while (before > 0 && (js[before - 1] == ' ' || js[before - 1] == '\n' || js[before - 1] == '\t')) --before;
    if (before > 0 && js[before - 1] == '.') return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> ascii_script(std::string_view js) {
  std::string out;
  out.reserve(js.size());
  bool escaped_any = false;
  for (std::size_t at = 0; at < js.size();) {
    if (static_cast<std::uint8_t>(js[at]) < 0x80) {
      out += js[at++];
      continue;
    }
    char32_t c = 0;
    const std::size_t length = decode(js, at, c);
    if (length == 0 || is_js_space(c) || (at > 0 && js[at - 1] == '\\')) return std::nullopt;
    if (c > 0xFFFF) {
      if (!is_symbol_plane_character(c)) return std::nullopt;
      append_unit(out, 0xD800 + ((c - 0x10000) >> 10));
      append_unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      append_unit(out, c);
    }
    escaped_any = true;
    at += length;
  }
  if (escaped_any && reads_raw_text(js)) return std::nullopt;
  return out;
}

}  // namespace nx::tools
