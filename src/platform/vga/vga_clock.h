// The VGA text mode's clock, for every front end that shows its picture:
// 70.086 frames a second; the cursor shows for 8 frames and hides for 8,
// blinking text (attribute bit 7) shows its foreground for 16 frames and
// hides it for 16, about twice a second. Both start shown. Phase changes are
// counted in whole frames, so the two blinks stay in step and never drift
// however long the picture runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace astrion::vga {

using Microseconds = std::chrono::microseconds;

// The frame rate as frames per 1000 seconds, so that frame times are exact
// in integers.
inline constexpr std::int64_t kFramesPerKilosecond = 70'086;
inline constexpr std::int64_t kCursorPhaseFrames = 8;
inline constexpr std::int64_t kTextBlinkPhaseFrames = 16;

namespace clock_detail {
inline constexpr std::int64_t kMicrosecondsPerKilosecond = 1'000'000'000;
}  // namespace clock_detail

// The frame on show `elapsed` after the picture started (frame 0 before it).
// Split so that no product overflows, whatever the time.
constexpr std::int64_t FrameAt(Microseconds elapsed) {
  using clock_detail::kMicrosecondsPerKilosecond;
  const std::int64_t us = elapsed.count() < 0 ? 0 : elapsed.count();
  return us / kMicrosecondsPerKilosecond * kFramesPerKilosecond +
         us % kMicrosecondsPerKilosecond * kFramesPerKilosecond / kMicrosecondsPerKilosecond;
}

// The first microsecond at which frame `frame` is on show.
constexpr Microseconds FrameStart(std::int64_t frame) {
  using clock_detail::kMicrosecondsPerKilosecond;
  const std::int64_t whole = frame / kFramesPerKilosecond;
  const std::int64_t part = frame % kFramesPerKilosecond;
  return Microseconds{whole * kMicrosecondsPerKilosecond +
                      (part * kMicrosecondsPerKilosecond + kFramesPerKilosecond - 1) / kFramesPerKilosecond};
}

struct BlinkPhases {
  bool cursorShown = true;
  bool blinkingTextShown = true;
  friend constexpr bool operator==(const BlinkPhases&, const BlinkPhases&) = default;
};

// The phases `elapsed` after the picture started.
constexpr BlinkPhases PhasesAt(Microseconds elapsed) {
  const std::int64_t frame = FrameAt(elapsed);
  return BlinkPhases{frame / kCursorPhaseFrames % 2 == 0, frame / kTextBlinkPhaseFrames % 2 == 0};
}

// The latest moment not after `elapsed` at which blinking text is shown.
constexpr Microseconds TextShownAt(Microseconds elapsed) {
  constexpr std::int64_t kPeriod = 2 * kTextBlinkPhaseFrames;
  return FrameStart(FrameAt(elapsed) / kPeriod * kPeriod);
}

// What of a picture changes with the phases alone: a cursor the front end
// draws itself, on the screen, and cells that blink by the front end.
struct PhaseDependence {
  bool cursor = false;
  bool blinkingText = false;
};

// When the picture next changes by itself after `elapsed`: the next flip of
// a phase it shows, or nothing when it shows none. The text's phase flips
// only together with the cursor's.
constexpr std::optional<Microseconds> NextPictureChange(Microseconds elapsed, PhaseDependence shows) {
  const std::int64_t frames = shows.cursor ? kCursorPhaseFrames : kTextBlinkPhaseFrames;
  if (!shows.cursor && !shows.blinkingText) return std::nullopt;
  return FrameStart((FrameAt(elapsed) / frames + 1) * frames);
}

}  // namespace astrion::vga
