// Tones and pauses of a screen that plays them on its first showing only;
// later showings run the same drawing steps at once and silently.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace astrion {

class SoundCue {
 public:
  SoundCue(Platform& platform, bool audible) : platform_(platform), audible_(audible) {}

  void Tone(int hertz) {
    if (audible_) platform_.speaker.StartTone(static_cast<std::uint16_t>(hertz));
  }
  void Silence() {
    if (audible_) platform_.speaker.StopTone();
  }
  void Pause(std::uint32_t milliseconds) {
    if (audible_) platform_.clock.Pause(milliseconds);
  }

 private:
  Platform& platform_;
  bool audible_;
};

}  // namespace astrion
