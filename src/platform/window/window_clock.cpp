/*
 * Counts time from the clock's construction and turns each wait into a steady-clock deadline for
 * the session, which does the sleeping.
 */
#include "platform/window/window_clock.h"

namespace astrion::window {

namespace {
// A day: longer than any wait of the game, short enough never to overflow.
constexpr Microseconds kLongestTimedWait = std::chrono::hours(24);
}  // namespace

Microseconds WindowClock::Now() {
  return std::chrono::duration_cast<Microseconds>(std::chrono::steady_clock::now() - origin_);
}

void WindowClock::Pause(std::uint32_t milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // The condition is never true, so no key satisfies the wait and the deadline has to end it.
  session_.WaitForInput([](InputQueues&) { return false; }, deadline);
}

bool WindowClock::WaitFor(const std::function<bool()>& ready, Microseconds timeout) {
  std::optional<WindowSession::TimePoint> deadline;
  if (timeout != kWaitForever) {
    // A negative timeout counts as 0 and one of 48 hours as 24; kWaitForever leaves the deadline
    // empty instead.
    deadline = std::chrono::steady_clock::now() + std::min(std::max(timeout, Microseconds{0}), kLongestTimedWait);
  }
  return session_.WaitForWake(ready, deadline);
}

}  // namespace astrion::window
