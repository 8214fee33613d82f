// Video memory on the page's canvas: 720 x 400 pixels, a 9 x 16 cell for each
// of the 80 x 25 characters. Only cells that changed, or whose blink or
// cursor phase flipped, are drawn again and handed to the page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/video_memory.h"

namespace astrion {

class WebScreen {
 public:
  explicit WebScreen(const VideoMemory& screen);

  // Draws what changed since the last call, as the screen looks at `nowMs`.
  void Present(double nowMs);
  // When the picture next changes by itself (a blink phase), or +infinity.
  double NextChangeMs(double nowMs) const;

 private:
  const VideoMemory& screen_;
  std::vector<std::uint8_t> pixels_;
  std::array<Cell, VideoMemory::kColumns * VideoMemory::kRows> shown_{};
  bool shownOnce_ = false;
  bool blinkOn_ = true;
  bool cursorOn_ = true;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  bool anyBlinking_ = false;
};

}  // namespace astrion
