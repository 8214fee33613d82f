// How much a peer may send while a port is open. A two-player game needs a
// few dozen bytes per move and the set-up about 1.3 KB, and a 9600-baud line
// carries at most 960 bytes a second; a peer that sends far more is not
// playing, and reading it at full speed would cost a whole core. So a
// transport counts what it receives against a budget (a token bucket: a
// burst of kBurstBytes, refilled at kBytesPerSecond), and drops the line once
// a peer overdraws it: the game goes on as after a peer that left.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace astrion {

class FloodGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::uint64_t kBurstBytes = 16 * 1024;
  static constexpr std::uint64_t kBytesPerSecond = 4 * 1024;

  // A fresh budget, for the next opening of the port.
  void Reset(Clock::time_point now) {
    budget_ = kBurstBytes;
    refilledAt_ = now;
  }
  // Counts `bytes` received at `now`; false once they overdraw the budget.
  bool Admit(std::size_t bytes, Clock::time_point now) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - refilledAt_).count();
    if (elapsed > 0) {
      const auto refill = static_cast<std::uint64_t>(elapsed) * kBytesPerSecond / 1'000'000;
      if (refill > 0) {
        budget_ = budget_ + refill > kBurstBytes ? kBurstBytes : budget_ + refill;
        refilledAt_ = now;
      }
    }
    if (bytes > budget_) {
      budget_ = 0;
      return false;
    }
    budget_ -= bytes;
    return true;
  }

 private:
  std::uint64_t budget_ = kBurstBytes;
  Clock::time_point refilledAt_{};
};

}  // namespace astrion
