// The PC keyboard in the window: the port and the keystroke buffer fed by the
// window's key events, and the flags byte with SDL's lock states.
#pragma once

#include <chrono>

#include "platform/keyboard.h"
#include "platform/window/window_session.h"

namespace astrion::window {

class WindowKeyboard final : public Keyboard {
 public:
  // A poll that finds nothing new waits this long for input: busy-polling
  // loops stay near idle while a key is still seen at once.
  static constexpr std::chrono::milliseconds kIdlePollWait{2};

  explicit WindowKeyboard(WindowSession& session) : session_(session) {}

  std::uint8_t ReadDataPort() override;
  bool KeystrokeWaiting() override;
  Keystroke TakeKeystroke() override;
  std::uint8_t ReadFlags() override { return session_.Keys().Flags(); }
  void WriteFlags(std::uint8_t flags) override { session_.Keys().SetFlags(flags); }
  // The host's own lock lights are left as they are.
  void RefreshLights() override {}

 private:
  WindowSession& session_;
};

}  // namespace astrion::window
