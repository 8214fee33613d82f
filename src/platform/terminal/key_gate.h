// Between the input decoder and the keyboard's queues: lets keys through only
// while the game can be seen (not while the size notice shows: a key whose
// effect the player cannot see is dropped), and keeps the keys that stand for
// signals for the session to act on.
#pragma once

#include "platform/terminal/input_decoder.h"

namespace astrion {

class KeyGate final : public InputSink {
 public:
  explicit KeyGate(InputSink& next) : next_(next) {}

  void SetOpen(bool open) { open_ = open; }
  void PortByte(std::uint8_t byte) override {
    if (open_) next_.PortByte(byte);
  }
  void Key(Keystroke keystroke) override {
    if (open_) next_.Key(keystroke);
  }
  void Signal(int signal) override {
    if (signal_ == 0) signal_ = signal;
  }
  // The first signal key since the last call, or 0.
  int TakeSignal() {
    const int signal = signal_;
    signal_ = 0;
    return signal;
  }

 private:
  InputSink& next_;
  bool open_ = true;
  int signal_ = 0;
};

}  // namespace astrion
