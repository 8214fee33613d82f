// Video memory as the VGA shows it in text mode: 80 x 25 cells of 9 x 16
// pixels (720 x 400). Each cell's glyph is lit in its text colour on its
// background; blinking cells hide their text in the off phase of the text
// blink; the cursor is the VGA's underline (scan lines 13 and 14) in the text
// colour of the cell it is in, shown in the cursor's on phase.
//
// Pixels are 32-bit values in whatever format the front end's palette gives
// the 16 colours. Only the cells whose look changed are drawn again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vga/vga_clock.h"
#include "platform/vga/vga_font.h"
#include "platform/video_memory.h"

namespace astrion::vga {

inline constexpr int kScreenWidth = VideoMemory::kColumns * kCellWidth;
inline constexpr int kScreenHeight = VideoMemory::kRows * kCellHeight;
inline constexpr int kCursorFirstRow = 13;
inline constexpr int kCursorLastRow = 14;

// A rectangle of pixels; width 0 means none.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width == 0 || height == 0; }
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// What one cell shows: enough to tell whether it must be drawn again.
struct CellLook {
  std::uint8_t character = 0;
  std::uint8_t foreground = 0;
  std::uint8_t background = 0;
  bool cursor = false;
  friend constexpr bool operator==(const CellLook&, const CellLook&) = default;
};

// What makes a picture change with the phases alone: the cursor in one of
// the screen's cells, and cells that blink.
bool CursorOnScreen(const VideoMemory& screen);
bool AnyCellBlinks(const VideoMemory& screen);

// How the cell at 1-based `column`, `row` looks in `phases`.
CellLook LookOf(const VideoMemory& screen, int column, int row, BlinkPhases phases);

class TextModeRaster {
 public:
  using Palette = std::array<std::uint32_t, 16>;

  explicit TextModeRaster(const Palette& palette);

  // Draws the cells whose look changed since the last update (all of them the
  // first time and after Invalidate) and returns the pixels it touched.
  PixelRect Update(const VideoMemory& screen, BlinkPhases phases);
  // The next update draws every cell.
  void Invalidate() { valid_ = false; }

  // kScreenWidth pixels a row, kScreenHeight rows, top first.
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

 private:
  void DrawCell(int column, int row, const CellLook& look);

  Palette palette_;
  std::vector<std::uint32_t> pixels_;
  std::array<CellLook, VideoMemory::kColumns * VideoMemory::kRows> drawn_{};
  bool valid_ = false;
};

}  // namespace astrion::vga
