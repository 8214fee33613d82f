// Between the input decoder and the keyboard's queues: lets keys through only
// while the game can be seen (not while the size notice shows: a key whose
// effect the player cannot see is dropped), and keeps the keys that stand for
// signals for the session to act on.
#pragma once

#include "platform/host/input_sink.h"

namespace astrion {

class KeyGate final : public InputSink {
 public:
  KeyGate(InputSink& next, bool open) : next_(next), open_(open) {}

  void KeyEvent(KeyAction action, KeyboardKey key, Microseconds at) override {
    if (open_) next_.KeyEvent(action, key, at);
  }
  void Key(Keystroke keystroke) override {
    if (open_) next_.Key(keystroke);
  }
  void Signal(int signal) override {
    if (signal_ == 0) signal_ = signal;
  }
  // The first signal key that came through, or 0.
  int SignalKey() const { return signal_; }

 private:
  InputSink& next_;
  bool open_;
  int signal_ = 0;
};

}  // namespace astrion
