// Between the input decoder and the keyboard's queues: lets keys through only
// while the game can be seen (not while the size notice shows: a key whose
// effect the player cannot see is dropped), drops the releases and repeats of
// keys the game never saw pressed, and keeps the keys that stand for signals
// for the session to act on.
#pragma once

#include "platform/host/input_sink.h"
#include "platform/host/pressed_keys.h"

namespace astrion {

class KeyGate final : public InputSink {
 public:
  KeyGate(InputSink& next, bool open, PressedKeys& pressed) : next_(next), open_(open), pressed_(pressed) {}

  void KeyEvent(KeyAction action, KeyboardKey key, Microseconds at) override {
    const bool passed = open_ && pressed_.KeyEvent(action, key, at, next_);
    // A release types nothing; a dropped repeat's keystroke goes with it.
    dropKeystroke_ = !passed && action != KeyAction::kRelease;
  }
  void Key(Keystroke keystroke) override {
    if (open_ && !dropKeystroke_) next_.Key(keystroke);
    dropKeystroke_ = false;
  }
  void Signal(int signal) override {
    if (signal_ == 0) signal_ = signal;
  }
  // Keys may have gone up or down in another window meanwhile.
  void FocusChanged(Microseconds /*at*/) override { pressed_.ForgetAll(next_); }
  // The first signal key that came through, or 0.
  int SignalKey() const { return signal_; }

 private:
  InputSink& next_;
  bool open_;
  PressedKeys& pressed_;
  int signal_ = 0;
  bool dropKeystroke_ = false;
};

}  // namespace astrion
