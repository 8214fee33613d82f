// The speaker of a program built without a sound system, or of a run that
// plays no sound: every tone is silent, and the game plays on unchanged.
#pragma once

#include "platform/speaker.h"

namespace astrion {

class SilentSpeaker final : public Speaker {
 public:
  // Muted or not, the same silence.
  explicit SilentSpeaker(bool /*muted*/ = true) {}

  void StartTone(std::uint16_t) override {}
  void StopTone() override {}
  void Close() {}
};

}  // namespace astrion
