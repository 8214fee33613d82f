// The PC keyboard on the host, whatever the front end: the port and the
// keystroke buffer that the front end fills, and an emulated flags byte.
#pragma once

#include <chrono>

#include "platform/host/host_waits.h"
#include "platform/keyboard.h"

namespace astrion {

class HostKeyboard final : public Keyboard {
 public:
  // A poll that finds nothing new waits this long for input: busy-polling
  // loops stay near idle while a key is still seen at once.
  static constexpr Microseconds kIdlePollWait{2'000};

  explicit HostKeyboard(HostWaits& waits) : waits_(waits) {}

  std::uint8_t ReadDataPort() override;
  bool KeystrokeWaiting() override;
  Keystroke TakeKeystroke() override;
  // The host cannot say what its lock keys are, nor be told: the flags start
  // at 0 and live here.
  std::uint8_t ReadFlags() override { return flags_; }
  void WriteFlags(std::uint8_t flags) override { flags_ = flags; }
  void RefreshLights() override {}

 private:
  HostWaits& waits_;
  std::uint8_t flags_ = 0;
};

}  // namespace astrion
