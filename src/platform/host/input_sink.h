// Where a front end delivers what the keyboard does: key events, which the
// keyboard port turns into scan code bytes, and keystrokes for the BIOS buffer.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/host/pc_keys.h"
#include "platform/keyboard.h"

namespace astrion {

// What a key did. A tap is a press and its release at once, all that
// terminals without release events report.
enum class KeyAction : std::uint8_t { kTap, kPress, kRepeat, kRelease };

class InputSink {
 public:
  virtual ~InputSink() = default;
  // The key event that happened at `at` (monotonic time).
  virtual void KeyEvent(KeyAction action, KeyboardKey key, Microseconds at) = 0;
  // The keystroke that the key of the last KeyEvent typed.
  virtual void Key(Keystroke keystroke) = 0;
  // A key that stands for a signal (Ctrl+C: SIGINT, Ctrl+\: SIGQUIT, Ctrl+Z:
  // SIGTSTP), where a terminal reports it as a key instead of signalling.
  virtual void Signal(int /*signal*/) {}

  // What a key's event delivers, from every front end alike: the event at
  // the port (none for a character whose key is unknown), then the
  // keystroke, for any event but a release.
  void Deliver(KeyAction action, const pc_keys::KeyPress& press, Microseconds at) {
    if (press.port.make != scan::kNone) KeyEvent(action, press.port, at);
    if (action != KeyAction::kRelease && press.keystroke.character != 0) Key(press.keystroke);
  }
  // The terminal's window gained or lost the focus (where it reports that).
  virtual void FocusChanged(Microseconds /*at*/) {}
  // The keys held went up, or may have, where the game could not see it: at
  // a suspend, a focus change, the size notice. Their releases act on nothing.
  virtual void HeldKeysLost() {}
};

}  // namespace astrion
