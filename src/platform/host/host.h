// The host around one session, whatever it is (a terminal, a window, a page,
// a test's virtual screen): the PC keyboard and the clock that the game
// reaches through the platform, both waiting through the same waits.
#pragma once

#include "platform/clock.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_keyboard.h"
#include "platform/host/host_session.h"
#include "platform/host/host_waits.h"
#include "platform/keyboard.h"

namespace astrion {

class Host {
 public:
  explicit Host(HostSession& session) : waits_(session), keyboard_(waits_), clock_(waits_) {}
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  HostKeyboard& GetKeyboard() { return keyboard_; }
  HostClock& GetClock() { return clock_; }
  HostSession& Session() { return waits_.Session(); }
  HostInput& Input() { return waits_.Input(); }
  // Ends the program when the outside asked for it: for work that neither
  // waits for keys nor for time (reading a file).
  void CheckForEnd() { Session().CheckForEnd(); }
  // Waits up to `timeout` for the player to release ESC; true when ESC came.
  // Ends the program meanwhile when the outside asks for it.
  bool WaitForEscape(Microseconds timeout) { return waits_.WaitForEscape(waits_.Now() + timeout); }

 private:
  HostWaits waits_;
  HostKeyboard keyboard_;
  HostClock clock_;
};

}  // namespace astrion
