// The VGA text mode's blink timing, for every front end that shows it.
#pragma once

#include <chrono>

namespace astrion {

// Blinking characters change every 16 frames of the 70.086 Hz text mode:
// shown for 228 ms, hidden for 228 ms, about twice a second.
inline constexpr std::chrono::microseconds kAttributeBlinkPhase{228'290};

}  // namespace astrion
