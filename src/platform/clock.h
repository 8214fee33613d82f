// Time as the game uses it: fixed pauses, and waits with a deadline for a
// condition that another flow (a serial receiver) makes true.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace astrion {

using Microseconds = std::chrono::microseconds;

// A wait with this timeout never gives up.
inline constexpr Microseconds kWaitForever = Microseconds::max();

class Clock {
 public:
  virtual ~Clock() = default;

  // Monotonic time since an arbitrary origin.
  virtual Microseconds Now() = 0;
  // Returns after `milliseconds`; keys pressed meanwhile stay queued.
  virtual void Pause(std::uint32_t milliseconds) = 0;
  // Returns true as soon as `ready()` holds, false when `timeout` passed first.
  // `ready` is tested at the start and again after every Wake().
  virtual bool WaitFor(const std::function<bool()>& ready, Microseconds timeout) = 0;
  // Called, from any thread, after a change that may make a waiter ready.
  virtual void Wake() = 0;
};

}  // namespace astrion
