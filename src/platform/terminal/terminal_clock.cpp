/*
 * Counts time from the moment the clock was built and leaves all waiting to the session, which is
 * given absolute steady-clock deadlines.
 */
#include "platform/terminal/terminal_clock.h"

namespace astrion {

namespace {
// A day: longer than any wait of the game, short enough never to overflow.
constexpr Microseconds kLongestTimedWait = std::chrono::hours(24);
}  // namespace

Microseconds TerminalClock::Now() {
  return std::chrono::duration_cast<Microseconds>(std::chrono::steady_clock::now() - origin_);
}

void TerminalClock::Pause(std::uint32_t milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // The condition never holds, so arriving input does not satisfy it and only the deadline bounds
  // the pause.
  session_.WaitForInput([](InputQueues&) { return false; }, deadline);
}

bool TerminalClock::WaitFor(const std::function<bool()>& ready, Microseconds timeout) {
  std::optional<TerminalSession::TimePoint> deadline;
  if (timeout != kWaitForever) {
    // Clamped before the addition: a negative timeout becomes 0 and a huge one 24 hours, so the
    // sum cannot overflow. kWaitForever is tested first and leaves the deadline empty.
    deadline = std::chrono::steady_clock::now() + std::min(std::max(timeout, Microseconds{0}), kLongestTimedWait);
  }
  return session_.WaitForWake(ready, deadline);
}

}  // namespace astrion
