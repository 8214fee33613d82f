// Where the 720 x 400 text picture goes in a window: the largest whole
// scale that fits, centred, with black borders. With the monitor's aspect
// each cell's 16 rows are shown as 20, so that the picture has about the
// 4 : 3 of a VGA monitor and stays sharp.
#pragma once

#include <algorithm>

#include "platform/vga/text_mode_raster.h"

namespace astrion::window {

inline constexpr int kAspectCellHeight = 20;

struct WindowLayout {
  int scale = 1;
  int x = 0;  // the picture's top-left corner in the window
  int y = 0;
  int width = vga::kScreenWidth;  // the picture's size in the window
  int height = vga::kScreenHeight;
  friend constexpr bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

// The picture's size at scale 1.
constexpr int PictureWidth() { return vga::kScreenWidth; }
constexpr int PictureHeight(bool aspect) {
  return aspect ? VideoMemory::kRows * kAspectCellHeight : vga::kScreenHeight;
}

// The largest scale at which the picture fits `width` x `height`; 1 if none.
constexpr int FittingScale(int width, int height, bool aspect) {
  return std::max(1, std::min(width / PictureWidth(), height / PictureHeight(aspect)));
}

constexpr WindowLayout LayoutFor(int windowWidth, int windowHeight, bool aspect) {
  WindowLayout layout;
  layout.scale = FittingScale(windowWidth, windowHeight, aspect);
  layout.width = PictureWidth() * layout.scale;
  layout.height = PictureHeight(aspect) * layout.scale;
  layout.x = std::max(0, (windowWidth - layout.width) / 2);
  layout.y = std::max(0, (windowHeight - layout.height) / 2);
  return layout;
}

// The raster row that picture row `row` (at scale 1) shows: with the
// aspect, rows 0, 4, 8 and 12 of each cell are shown twice.
constexpr int RasterRowOf(int row, bool aspect) {
  if (!aspect) return row;
  return row / kAspectCellHeight * vga::kCellHeight + row % kAspectCellHeight * vga::kCellHeight / kAspectCellHeight;
}

}  // namespace astrion::window
