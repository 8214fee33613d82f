// The PC keyboard in the page: the port and the keystroke buffer fed by the
// page's key events, and an emulated flags byte.
#pragma once

#include "platform/keyboard.h"
#include "platform/web/web_session.h"

namespace astrion {

class WebKeyboard final : public Keyboard {
 public:
  // A poll that finds nothing new gives the page its turn until the next key
  // event, or at most this long, so a busy-polling loop costs next to nothing.
  static constexpr double kIdlePollWaitMs = 250;

  explicit WebKeyboard(WebSession& session) : session_(session) {}

  std::uint8_t ReadDataPort() override;
  bool KeystrokeWaiting() override;
  Keystroke TakeKeystroke() override;
  // A page cannot read or set the lock keys: the flags start at 0 and live here.
  std::uint8_t ReadFlags() override { return flags_; }
  void WriteFlags(std::uint8_t flags) override { flags_ = flags; }
  void RefreshLights() override {}

 private:
  WebSession& session_;
  std::uint8_t flags_ = 0;
};

}  // namespace astrion
