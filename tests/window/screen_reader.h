// Reads the text screen back from the window's pixels, as a person would:
// each cell's glyph, its two colours and whether the cursor stands in it,
// told apart by the VGA font the window draws with.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/window/window_layout.h"
#include "x_display.h"

namespace astrion::xtest {

struct ShownCell {
  std::uint8_t character = ' ';
  int text = -1;        // the colour number; -1 where the cell shows one colour only
  int background = -1;  // -1: not a picture of the font in VGA colours
  bool cursor = false;
};

class ShownScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // The picture in `image` laid out as the window lays it out for its size
  // (no aspect stretch).
  explicit ShownScreen(const WindowImage& image);

  // 1-based.
  const ShownCell& At(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
  }
  // The glyphs of a stretch of a row as UTF-8.
  std::string Text(int row, int column = 1, int length = kColumns) const;
  std::string Dump() const;
  // Whether every cell is a glyph of the font in VGA colours.
  bool Readable() const;
  // The cursor's place, 0 when it is not shown.
  int CursorColumn() const;
  int CursorRow() const;

 private:
  std::array<ShownCell, kColumns * kRows> cells_{};
};

}  // namespace astrion::xtest
