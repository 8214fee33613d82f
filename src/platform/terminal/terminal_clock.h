// Time over the host's monotonic clock. Every wait presents the screen first
// and blocks without spinning; terminal input keeps arriving meanwhile.
#pragma once

#include <chrono>

#include "platform/clock.h"
#include "platform/terminal/terminal_session.h"

namespace astrion {

class TerminalClock final : public Clock {
 public:
  explicit TerminalClock(TerminalSession& session)
      : session_(session), origin_(std::chrono::steady_clock::now()) {}

  Microseconds Now() override;
  void Pause(std::uint32_t milliseconds) override;
  bool WaitFor(const std::function<bool()>& ready, Microseconds timeout) override;
  void Wake() override { session_.Wake(); }

 private:
  TerminalSession& session_;
  std::chrono::steady_clock::time_point origin_;
};

}  // namespace astrion
