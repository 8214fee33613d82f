#include "platform/host/host_clock.h"

#include <algorithm>
#include <chrono>

namespace astrion {

namespace {
// A day: longer than any wait of the game, short enough never to overflow.
constexpr Microseconds kLongestTimedWait = std::chrono::hours(24);
}  // namespace

void HostClock::Pause(std::uint32_t milliseconds) {
  waits_.Pause(waits_.Now() + std::chrono::milliseconds(milliseconds));
}

bool HostClock::WaitFor(const std::function<bool()>& ready, Microseconds timeout) {
  std::optional<Microseconds> deadline;
  if (timeout != kWaitForever) {
    deadline = waits_.Now() + std::min(std::max(timeout, Microseconds{0}), kLongestTimedWait);
  }
  return waits_.WaitForWake(ready, deadline);
}

}  // namespace astrion
