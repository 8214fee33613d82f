// The VGA's text font: 256 code page 437 glyphs of 8 x 16 pixels shown in
// cells 9 pixels wide. The table is made from console fonts when the program
// is built.
#pragma once

#include <array>
#include <cstdint>

namespace astrion::vga {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;

// A glyph's rows, top first; bit 7 is the leftmost of its 8 columns.
using GlyphRows = std::array<std::uint8_t, kCellHeight>;

extern const std::array<GlyphRows, 256> kFont;

// The line-drawing bytes, whose ninth column repeats the eighth so that their
// lines join the next cell; every other glyph has a blank ninth column.
constexpr bool RepeatsEighthColumn(std::uint8_t character) { return character >= 0xC0 && character <= 0xDF; }

// One row of a cell as 9 bits, bit 8 the leftmost column.
inline std::uint16_t CellRow(std::uint8_t character, int row) {
  const std::uint8_t bits = kFont[character][static_cast<std::size_t>(row)];
  const std::uint16_t ninth = RepeatsEighthColumn(character) ? (bits & 1u) : 0u;
  return static_cast<std::uint16_t>(bits << 1 | ninth);
}

}  // namespace astrion::vga
