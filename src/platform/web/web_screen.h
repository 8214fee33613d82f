// Video memory on the page's canvas: the VGA's 720 x 400 text pixels. Only
// the cells whose look changed (text, colours, a blink or cursor phase) are
// drawn again and handed to the page.
#pragma once

#include <cstdint>

#include "platform/vga/text_mode_raster.h"
#include "platform/video_memory.h"

namespace astrion {

class WebScreen {
 public:
  // `startMs`: when the picture started, which the blink phases count from.
  WebScreen(const VideoMemory& screen, double startMs);

  // Shows what changed since the last call, as the screen looks at `nowMs`.
  void Present(double nowMs);
  // When the picture next changes by itself (a blink phase), or +infinity.
  double NextChangeMs(double nowMs) const;

 private:
  vga::Microseconds Elapsed(double nowMs) const;

  const VideoMemory& screen_;
  double startMs_;
  vga::TextModeRaster raster_;
  bool drawnOnce_ = false;
  std::uint64_t drawnRevision_ = 0;
  vga::BlinkPhases drawnPhases_;
};

}  // namespace astrion
