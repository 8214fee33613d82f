// A keyboard nobody touches: for runs that never ask the player anything
// (checking a file, replaying the link's input).
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

namespace astrion {

class IdleKeyboard final : public Keyboard {
 public:
  std::uint8_t ReadDataPort() override { return 0; }
  bool KeystrokeWaiting() override { return false; }
  Keystroke TakeKeystroke() override { return {}; }
  std::uint8_t ReadFlags() override { return 0; }
  void WriteFlags(std::uint8_t) override {}
  void RefreshLights() override {}
};

}  // namespace astrion
