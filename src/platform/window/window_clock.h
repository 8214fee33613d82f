// Time over the host's monotonic clock. Every wait presents the window first
// and sleeps in the window system's wait, which key events, a Wake() and
// the next blink phase end.
#pragma once

#include <chrono>

#include "platform/clock.h"
#include "platform/window/window_session.h"

namespace astrion::window {

class WindowClock final : public Clock {
 public:
  explicit WindowClock(WindowSession& session) : session_(session), origin_(std::chrono::steady_clock::now()) {}

  Microseconds Now() override;
  void Pause(std::uint32_t milliseconds) override;
  bool WaitFor(const std::function<bool()>& ready, Microseconds timeout) override;
  void Wake() override { session_.Wake(); }

 private:
  WindowSession& session_;
  std::chrono::steady_clock::time_point origin_;
};

}  // namespace astrion::window
