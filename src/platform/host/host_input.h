// The input shared between a front end's event sources (a reader thread,
// serial receivers, signal handlers) and the game's flow: the keyboard queues
// under one lock, and a count of events that a sleeping flow waits on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/host/input_queues.h"

namespace astrion {

class HostInput {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Runs `action` on the queues with them locked; then counts an event.
  template <typename Action>
  void Deliver(Action action) {
    {
      std::lock_guard lock(mutex_);
      action(queues_);
      ++events_;
    }
    Changed();
  }
  // Runs `action` on the queues with them locked.
  template <typename Action>
  auto WithQueues(Action action) {
    std::lock_guard lock(mutex_);
    return action(queues_);
  }
  // Counts an event without input: a serial byte, a signal, a resize.
  void Wake();
  std::uint64_t Events() const { return events_.load(); }

  // For front ends that sleep on a thread of their own: blocks until
  // Events() differs from `seen`, or until `deadline`.
  void WaitForEvent(std::uint64_t seen, std::optional<TimePoint> deadline);
  // Also told of every event, from the thread that made it (for front ends
  // that sleep some other way).
  void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  void Changed();

  std::mutex mutex_;
  std::condition_variable changed_;
  InputQueues queues_;
  std::atomic<std::uint64_t> events_{0};
  std::function<void()> listener_;
};

}  // namespace astrion
