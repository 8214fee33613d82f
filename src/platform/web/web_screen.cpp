#include "platform/web/web_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/vga/vga_palette.h"
#include "platform/web/page_bridge.h"

namespace astrion {

namespace {

// The canvas's ImageData takes bytes R, G, B, A; in the little-endian memory
// of WebAssembly that is one 32-bit value with red lowest.
vga::TextModeRaster::Palette CanvasPalette() {
  vga::TextModeRaster::Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const vga::Rgb rgb = vga::kPalette[i];
    palette[i] = 0xFF000000U | std::uint32_t{rgb.blue} << 16 | std::uint32_t{rgb.green} << 8 | rgb.red;
  }
  return palette;
}

}  // namespace

WebScreen::WebScreen(const VideoMemory& screen, double startMs)
    : screen_(screen), startMs_(startMs), raster_(CanvasPalette()) {}

vga::Microseconds WebScreen::Elapsed(double nowMs) const {
  return vga::Microseconds{static_cast<vga::Microseconds::rep>(std::max(0.0, (nowMs - startMs_) * 1000.0))};
}

void WebScreen::Present(double nowMs) {
  const vga::BlinkPhases phases = vga::PhasesAt(Elapsed(nowMs));
  // Most polls find nothing new: no need to look at every cell then.
  if (drawnOnce_ && screen_.Revision() == drawnRevision_ && phases == drawnPhases_) return;
  drawnOnce_ = true;
  drawnRevision_ = screen_.Revision();
  drawnPhases_ = phases;
  const vga::PixelRect changed = raster_.Update(screen_, phases);
  if (changed.Empty()) return;
  const std::uint32_t* from =
      raster_.Pixels().data() + static_cast<std::size_t>(changed.y) * vga::kScreenWidth + static_cast<std::size_t>(changed.x);
  page::ShowPixels(reinterpret_cast<const std::uint8_t*>(from), changed.x, changed.y, changed.width, changed.height,
                   vga::kScreenWidth);
}

double WebScreen::NextChangeMs(double nowMs) const {
  const auto change =
      vga::NextPictureChange(Elapsed(nowMs), {vga::CursorOnScreen(screen_), vga::AnyCellBlinks(screen_)});
  if (!change) return std::numeric_limits<double>::infinity();
  return startMs_ + static_cast<double>(change->count()) / 1000.0;
}

}  // namespace astrion
