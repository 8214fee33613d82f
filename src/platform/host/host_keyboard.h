// The PC keyboard on the host, whatever the front end: the port and the
// keystroke buffer that the front end fills, and an emulated flags byte.
#pragma once

#include <cstdint>

#include "platform/host/host_waits.h"
#include "platform/keyboard.h"

namespace astrion {

class HostKeyboard final : public Keyboard {
 public:
  explicit HostKeyboard(HostWaits& waits) : waits_(waits) {}

  // Presents when video memory changed. A poll that finds nothing new, after
  // a pass in which nothing happened, sleeps until something does: the game
  // polls in busy loops, which must not keep a processor awake.
  std::uint8_t ReadDataPort() override;
  bool KeystrokeWaiting() override;
  // Taken after KeystrokeWaiting() said yes, a keystroke is being thrown away
  // by a poller of the port; taken without looking, it is read as text.
  Keystroke TakeKeystroke() override;
  // The host cannot say what its lock keys are, nor be told: the flags start
  // at 0 and live here.
  std::uint8_t ReadFlags() override { return flags_; }
  void WriteFlags(std::uint8_t flags) override { flags_ = flags; }
  void RefreshLights() override {}

 private:
  HostWaits& waits_;
  std::uint8_t flags_ = 0;
  std::uint64_t eventsAtLastPoll_ = 0;
  bool lookedForKeystroke_ = false;
};

}  // namespace astrion
