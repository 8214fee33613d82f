#include <gtest/gtest.h>

#include <set>

#include "platform/vga/vga_font.h"

namespace astrion::vga {
namespace {

// A glyph missing from the fonts would show as a copy of another, or blank.
TEST(VgaFont, EveryByteHasItsOwnGlyphButTheThreeBlanks) {
  const GlyphRows blank{};
  std::set<GlyphRows> seen;
  for (int character = 0; character < 256; ++character) {
    const GlyphRows& glyph = kFont[static_cast<std::size_t>(character)];
    if (character == 0x00 || character == 0x20 || character == 0xFF) {
      EXPECT_EQ(glyph, blank) << "byte " << character;
      continue;
    }
    EXPECT_NE(glyph, blank) << "byte " << character;
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << character << " repeats a glyph";
  }
}

TEST(VgaFont, TheNinthColumnJoinsOnlyTheLineDrawingBytes) {
  struct Case {
    std::uint8_t character;
    int row;
    std::uint16_t bits;
  };
  const Case cases[] = {
      {0xC4, 7, 0x1FE | 1},  // ─ runs on into the next cell
      {0xDB, 0, 0x1FF},      // █ fills the cell
      {0xDF, 0, 0x1FF},      // ▀ the last of the line-drawing bytes
      {0xB2, 0, static_cast<std::uint16_t>(kFont[0xB2][0] << 1)},  // ▓ keeps a gap
      {0xE0, 0, static_cast<std::uint16_t>(kFont[0xE0][0] << 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellRow(c.character, c.row), c.bits) << "byte " << int{c.character};
  }
  // The eighth columns that are lit: a gap unless the byte is line drawing.
  for (int character = 0; character < 256; ++character) {
    for (int row = 0; row < kCellHeight; ++row) {
      const std::uint16_t bits = CellRow(static_cast<std::uint8_t>(character), row);
      const bool eighth = (bits & 2) != 0;
      const bool ninth = (bits & 1) != 0;
      EXPECT_EQ(ninth, eighth && character >= 0xC0 && character <= 0xDF) << character << " row " << row;
    }
  }
}

}  // namespace
}  // namespace astrion::vga
