// Time on the host, whatever the front end: every wait presents the screen
// first and sleeps without spinning, while input keeps arriving.
#pragma once

#include "platform/clock.h"
#include "platform/host/host_waits.h"

namespace astrion {

class HostClock final : public Clock {
 public:
  explicit HostClock(HostWaits& waits) : waits_(waits) {}

  Microseconds Now() override { return waits_.Now(); }
  void Pause(std::uint32_t milliseconds) override;
  bool WaitFor(const std::function<bool()>& ready, Microseconds timeout) override;
  void Wake() override { waits_.Input().Wake(); }

 private:
  HostWaits& waits_;
};

}  // namespace astrion
