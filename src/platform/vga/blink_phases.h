// The VGA's two blinks, counted in frames of its 70 Hz text mode: the cursor
// shows for 8 frames and hides for 8, blinking text (attribute bit 7) shows
// its foreground for 16 and hides it for 16. Both start shown.
#pragma once

#include <chrono>

namespace astrion::vga {

using Microseconds = std::chrono::microseconds;

// 8 frames of 1/70 s, rounded to the microsecond.
inline constexpr Microseconds kCursorHalfPeriod{114286};
inline constexpr Microseconds kTextBlinkHalfPeriod{2 * kCursorHalfPeriod};

struct BlinkPhases {
  bool cursorShown = true;
  bool blinkingTextShown = true;
  friend constexpr bool operator==(const BlinkPhases&, const BlinkPhases&) = default;
};

// The phases `elapsed` after the picture started.
constexpr BlinkPhases PhasesAt(Microseconds elapsed) {
  const auto halves = elapsed / kCursorHalfPeriod;
  return BlinkPhases{halves % 2 == 0, (halves / 2) % 2 == 0};
}

// The first moment after `elapsed` at which a phase flips. The text's phase
// flips only together with the cursor's.
constexpr Microseconds NextPhaseChange(Microseconds elapsed) {
  return (elapsed / kCursorHalfPeriod + 1) * kCursorHalfPeriod;
}

}  // namespace astrion::vga
