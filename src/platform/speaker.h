// The PC speaker: one square-wave tone at a time.
#pragma once

#include <cstdint>

namespace astrion {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds until StopTone or the next StartTone.
  virtual void StartTone(std::uint16_t hertz) = 0;
  virtual void StopTone() = 0;
};

}  // namespace astrion
