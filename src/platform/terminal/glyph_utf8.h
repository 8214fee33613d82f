// The CP437 glyphs as the UTF-8 bytes a terminal is sent, and the UTF-8
// encoding they are built with.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/cp437.h"

namespace astrion {

// One code point as UTF-8: up to four bytes.
struct Utf8Bytes {
  std::array<char, 4> bytes{};
  std::uint8_t length = 0;

  constexpr std::string_view View() const { return {bytes.data(), length}; }
};

constexpr Utf8Bytes EncodeUtf8(char32_t codePoint) {
  Utf8Bytes out;
  const auto put = [&out](std::uint32_t value) {
    out.bytes[out.length++] = static_cast<char>(static_cast<std::uint8_t>(value));
  };
  const auto cp = static_cast<std::uint32_t>(codePoint);
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | ((cp >> 18) & 0x07));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
  return out;
}

inline constexpr std::array<Utf8Bytes, 256> kCp437GlyphsUtf8 = [] {
  std::array<Utf8Bytes, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = EncodeUtf8(kCp437Glyphs[byte]);
  return table;
}();

}  // namespace astrion
