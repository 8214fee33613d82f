/*
 * Keeps a pixel picture in step with video memory by comparing looks, not memory contents. Update
 * asks LookOf for each cell's look in the given phases, checks it against the copy in drawn_, and
 * passes differing cells to DrawCell, which writes into pixels_. The phases are already part of a
 * look, so a blink flip redraws just the cells it alters.
 */
#include "platform/vga/text_mode_raster.h"

#include <algorithm>

namespace astrion::vga {

bool CursorOnScreen(const VideoMemory& screen) {
  return screen.CursorColumn() >= 1 && screen.CursorColumn() <= VideoMemory::kColumns &&
         screen.CursorRow() >= 1 && screen.CursorRow() <= VideoMemory::kRows;
}

bool AnyCellBlinks(const VideoMemory& screen) {
  for (int row = 1; row <= VideoMemory::kRows; ++row) {
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
      if (screen.At(column, row).Blinking()) return true;
    }
  }
  return false;
}

CellLook LookOf(const VideoMemory& screen, int column, int row, BlinkPhases phases) {
  const Cell cell = screen.At(column, row);
  const bool textHidden = cell.Blinking() && !phases.blinkingTextShown;
  CellLook look;
  // A hidden text shows as a blank; the cursor keeps the text's colour.
  look.character = textHidden ? std::uint8_t{' '} : cell.character;
  look.foreground = static_cast<std::uint8_t>(cell.TextColour());
  look.background = static_cast<std::uint8_t>(cell.Background());
  // Tested apart from textHidden, so the cursor can show on a cell whose text is blinked off.
  look.cursor = phases.cursorShown && screen.CursorColumn() == column && screen.CursorRow() == row;
  return look;
}

TextModeRaster::TextModeRaster(const Palette& palette)
    : palette_(palette), pixels_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, palette[0]) {}

PixelRect TextModeRaster::Update(const VideoMemory& screen, BlinkPhases phases) {
  // The bounds start inside out, so the first cell drawn sets all four.
  int left = VideoMemory::kColumns;
  int right = -1;
  int top = VideoMemory::kRows;
  int bottom = -1;
  for (int row = 0; row < VideoMemory::kRows; ++row) {
    for (int column = 0; column < VideoMemory::kColumns; ++column) {
      const CellLook look = LookOf(screen, column + 1, row + 1, phases);
      CellLook& drawn = drawn_[static_cast<std::size_t>(row * VideoMemory::kColumns + column)];
      // While valid_ is false, drawn_ says nothing about the pixels, so even an equal look is
      // drawn.
      if (valid_ && look == drawn) continue;
      drawn = look;
      DrawCell(column, row, look);
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  valid_ = true;
  if (right < 0) return PixelRect{};
  // One box spans all changes, unchanged cells between them included: columns 2 and 5 of row 3
  // (0-based) give x 18, y 48, 36 x 16.
  return PixelRect{left * kCellWidth, top * kCellHeight, (right - left + 1) * kCellWidth,
                   (bottom - top + 1) * kCellHeight};
}

void TextModeRaster::DrawCell(int column, int row, const CellLook& look) {
  const std::uint32_t foreground = palette_[look.foreground];
  const std::uint32_t background = palette_[look.background];
  for (int y = 0; y < kCellHeight; ++y) {
    const bool cursorRow = look.cursor && y >= kCursorFirstRow && y <= kCursorLastRow;
    // All nine bits set: the underline replaces the glyph's row and joins across the full cell
    // width.
    const std::uint16_t bits = cursorRow ? std::uint16_t{0x1FF} : CellRow(look.character, y);
    std::uint32_t* out = &pixels_[static_cast<std::size_t>((row * kCellHeight + y) * kScreenWidth + column * kCellWidth)];
    for (int x = 0; x < kCellWidth; ++x) {
      out[x] = (bits & (0x100u >> x)) != 0 ? foreground : background;
    }
  }
}

}  // namespace astrion::vga
