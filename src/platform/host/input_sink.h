// Where a front end delivers what the keyboard sends: bytes for the keyboard
// port (scan code set 1) and keystrokes for the BIOS buffer.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

namespace astrion {

class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void PortByte(std::uint8_t byte) = 0;
  virtual void Key(Keystroke keystroke) = 0;
};

}  // namespace astrion
