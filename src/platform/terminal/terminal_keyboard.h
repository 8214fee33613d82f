// The PC keyboard over a terminal: the port and the keystroke buffer fed by
// the terminal session's reader, and an emulated flags byte.
#pragma once

#include <chrono>

#include "platform/keyboard.h"
#include "platform/terminal/terminal_session.h"

namespace astrion {

class TerminalKeyboard final : public Keyboard {
 public:
  // A poll that finds nothing new waits this long for input: busy-polling
  // loops stay near idle while a key is still seen at once.
  static constexpr std::chrono::milliseconds kIdlePollWait{2};

  explicit TerminalKeyboard(TerminalSession& session) : session_(session) {}

  std::uint8_t ReadDataPort() override;
  bool KeystrokeWaiting() override;
  Keystroke TakeKeystroke() override;
  // The host cannot say what its lock keys are, nor be told: the flags start
  // at 0 and live here.
  std::uint8_t ReadFlags() override { return flags_; }
  void WriteFlags(std::uint8_t flags) override { flags_ = flags; }
  void RefreshLights() override {}

 private:
  TerminalSession& session_;
  std::uint8_t flags_ = 0;
};

}  // namespace astrion
