#include "platform/web/web_screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/web/page_bridge.h"

namespace astrion {

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kWidth = VideoMemory::kColumns * kCellWidth;
constexpr int kHeight = VideoMemory::kRows * kCellHeight;

// STAND-IN until the shared text pixels arrive.
constexpr double kBlinkPhaseMs = 267;
constexpr double kCursorPhaseMs = 133;
constexpr std::array<std::uint32_t, 16> kStandInPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void PaintCellStandIn(std::uint8_t* topLeft, int stride, Cell cell, bool blinkOn, bool cursor) {
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const bool ink = (cell.character != ' ' && cell.character != 0 && x > 1 && x < 7 && y > 3 && y < 12 &&
                        (!cell.Blinking() || blinkOn)) ||
                       (cursor && y >= 14);
      const std::uint32_t rgb =
          kStandInPalette[static_cast<std::size_t>(ink ? cell.TextColour() : cell.Background())];
      std::uint8_t* pixel = topLeft + (y * stride + x) * 4;
      pixel[0] = static_cast<std::uint8_t>(rgb >> 16);
      pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
      pixel[2] = static_cast<std::uint8_t>(rgb);
      pixel[3] = 255;
    }
  }
}

bool PhaseOn(double nowMs, double phaseMs) { return static_cast<long long>(nowMs / phaseMs) % 2 == 0; }

double NextFlip(double nowMs, double phaseMs) { return (std::floor(nowMs / phaseMs) + 1) * phaseMs; }

}  // namespace

WebScreen::WebScreen(const VideoMemory& screen)
    : screen_(screen), pixels_(static_cast<std::size_t>(kWidth) * kHeight * 4) {}

void WebScreen::Present(double nowMs) {
  const bool blinkOn = PhaseOn(nowMs, kBlinkPhaseMs);
  const bool cursorOn = PhaseOn(nowMs, kCursorPhaseMs);
  const int cursorColumn = screen_.CursorColumn();
  const int cursorRow = screen_.CursorRow();
  const bool cursorMoved = cursorColumn != cursorColumn_ || cursorRow != cursorRow_ || cursorOn != cursorOn_;
  int left = VideoMemory::kColumns;
  int right = -1;
  int top = VideoMemory::kRows;
  int bottom = -1;
  bool anyBlinking = false;
  for (int row = 1; row <= VideoMemory::kRows; ++row) {
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
      const Cell cell = screen_.At(column, row);
      Cell& shown = shown_[static_cast<std::size_t>((row - 1) * VideoMemory::kColumns + column - 1)];
      anyBlinking = anyBlinking || cell.Blinking();
      const bool atCursor = column == cursorColumn && row == cursorRow;
      const bool wasCursor = column == cursorColumn_ && row == cursorRow_;
      const bool redraw = !shownOnce_ || cell != shown || (cell.Blinking() && blinkOn != blinkOn_) ||
                          (cursorMoved && (atCursor || wasCursor));
      if (!redraw) continue;
      shown = cell;
      std::uint8_t* topLeft =
          pixels_.data() + (static_cast<std::size_t>((row - 1) * kCellHeight) * kWidth +
                            static_cast<std::size_t>((column - 1) * kCellWidth)) * 4;
      PaintCellStandIn(topLeft, kWidth, cell, blinkOn, atCursor && cursorOn);
      left = std::min(left, column - 1);
      right = std::max(right, column - 1);
      top = std::min(top, row - 1);
      bottom = std::max(bottom, row - 1);
    }
  }
  shownOnce_ = true;
  blinkOn_ = blinkOn;
  cursorOn_ = cursorOn;
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
  anyBlinking_ = anyBlinking;
  if (right < 0) return;
  const std::uint8_t* from =
      pixels_.data() + (static_cast<std::size_t>(top * kCellHeight) * kWidth + static_cast<std::size_t>(left * kCellWidth)) * 4;
  page::ShowPixels(from, left * kCellWidth, top * kCellHeight, (right - left + 1) * kCellWidth,
                   (bottom - top + 1) * kCellHeight, kWidth);
}

double WebScreen::NextChangeMs(double nowMs) const {
  double next = std::numeric_limits<double>::infinity();
  const bool cursorShown = screen_.CursorColumn() >= 1 && screen_.CursorColumn() <= VideoMemory::kColumns &&
                           screen_.CursorRow() >= 1 && screen_.CursorRow() <= VideoMemory::kRows;
  if (cursorShown) next = std::min(next, NextFlip(nowMs, kCursorPhaseMs));
  if (anyBlinking_) next = std::min(next, NextFlip(nowMs, kBlinkPhaseMs));
  return next;
}

}  // namespace astrion
