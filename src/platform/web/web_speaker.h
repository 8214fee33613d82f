// The PC speaker in the page: every tone change goes to the page's WebAudio
// square wave, stamped with the time it happened.
#pragma once

#include "platform/speaker.h"

namespace astrion {

class WebSpeaker final : public Speaker {
 public:
  void StartTone(std::uint16_t hertz) override;
  void StopTone() override;
};

}  // namespace astrion
