// Where a front end delivers what the keyboard does: key events, which the
// keyboard port turns into scan code bytes, and keystrokes for the BIOS buffer.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace astrion {

// What a key did. A tap is a press and its release at once, all that
// terminals without release events report.
enum class KeyAction : std::uint8_t { kTap, kPress, kRepeat, kRelease };

// A key as the PC keyboard sends it: its make code (scan code set 1), and
// whether the 0xE0 prefix goes before its bytes (the separate cursor block,
// right Ctrl and Alt).
struct PortKey {
  std::uint8_t make = 0;
  bool extended = false;
  friend bool operator==(const PortKey&, const PortKey&) = default;
};

class InputSink {
 public:
  virtual ~InputSink() = default;
  // The key event that happened at `at` (monotonic time).
  virtual void KeyEvent(KeyAction action, PortKey key, Microseconds at) = 0;
  // The keystroke that the key of the last KeyEvent typed.
  virtual void Key(Keystroke keystroke) = 0;
  // A key that stands for a signal (Ctrl+C: SIGINT, Ctrl+\: SIGQUIT, Ctrl+Z:
  // SIGTSTP), where a terminal reports it as a key instead of signalling.
  virtual void Signal(int /*signal*/) {}
  // The terminal's window gained or lost the focus (where it reports that).
  virtual void FocusChanged(Microseconds /*at*/) {}
};

}  // namespace astrion
