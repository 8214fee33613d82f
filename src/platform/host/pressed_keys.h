// The keys the game has seen go down and not yet up. A release or repeat of
// a key the game never saw pressed is dropped: the press happened elsewhere
// (in the shell while the program was stopped, in another window, while the
// size notice held the keys), and acting on it would act on a key the player
// did not give the game. When the keys may have changed unseen (a suspend, a
// focus change, the notice), the held ones are forgotten without acting: the
// Ctrl of Ctrl+Z, the Alt of a window manager's Alt+Tab went up for the
// host, not for the game.
#pragma once

#include <bitset>

#include "platform/host/input_sink.h"

namespace astrion {

class PressedKeys {
 public:
  // Passes the event on to `next` if the game is to see it; false if not.
  bool KeyEvent(KeyAction action, KeyboardKey key, Microseconds at, InputSink& next) {
    const std::size_t index = Index(key);
    switch (action) {
      case KeyAction::kTap:
        break;
      case KeyAction::kPress:
        held_.set(index);
        break;
      case KeyAction::kRepeat:
        if (!held_.test(index)) return false;
        break;
      case KeyAction::kRelease:
        if (!held_.test(index)) return false;
        held_.reset(index);
        break;
    }
    next.KeyEvent(action, key, at);
    return true;
  }
  // Whether the game last saw `key` go down without its release.
  bool Held(KeyboardKey key) const { return held_.test(Index(key)); }
  // Forgets every held key, telling `next` if there was one.
  void ForgetAll(InputSink& next) {
    if (held_.none()) return;
    held_.reset();
    next.HeldKeysLost();
  }

 private:
  static std::size_t Index(KeyboardKey key) { return std::size_t{key.make} + (key.extended ? 0x100u : 0u); }

  std::bitset<0x200> held_;
};

}  // namespace astrion
