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
  // A key that stands for a signal (Ctrl+C: SIGINT, Ctrl+\: SIGQUIT, Ctrl+Z:
  // SIGTSTP), where a terminal reports it as a key instead of signalling.
  virtual void Signal(int /*signal*/) {}
};

}  // namespace astrion
