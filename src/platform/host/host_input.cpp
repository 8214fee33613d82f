/*
 * Counts events and wakes whoever sleeps on the count, through the condition variable or the
 * listener.
 */
#include "platform/host/host_input.h"

namespace astrion {

void HostInput::Wake() {
  {
    // Counted under the lock, so a waiter cannot miss it between its test and its sleep.
    std::lock_guard lock(mutex_);
    ++events_;
  }
  Changed();
}

void HostInput::Changed() {
  changed_.notify_all();
  if (listener_) listener_();
}

void HostInput::WaitForEvent(std::uint64_t seen, std::optional<TimePoint> deadline) {
  std::unique_lock lock(mutex_);
  const auto woken = [&] { return events_.load() != seen; };
  if (deadline) {
    changed_.wait_until(lock, *deadline, woken);
  } else {
    changed_.wait(lock, woken);
  }
}

}  // namespace astrion
