#include "platform/host/host_waits.h"

#include <algorithm>

namespace astrion {

namespace {

std::optional<Microseconds> Earliest(std::optional<Microseconds> a, std::optional<Microseconds> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

bool HostWaits::WaitForInput(const std::function<bool(InputQueues&)>& readyLocked,
                             std::optional<Microseconds> deadline) {
  return WaitForWake([&] { return input_.WithQueues(readyLocked); }, deadline);
}

bool HostWaits::WaitForWake(const std::function<bool()>& ready, std::optional<Microseconds> deadline) {
  for (;;) {
    // Read before the checks: an event after this point (a signal or a key
    // that arrives while they run) ends the sleep at once instead of waiting
    // for the next one.
    const std::uint64_t seen = input_.Events();
    frontEnd_.CheckForEnd();
    frontEnd_.Present();
    if (ready()) {
      waitEndedReady_ = true;
      return true;
    }
    if (deadline && frontEnd_.Now() >= *deadline) return false;
    frontEnd_.Sleep(seen, Earliest(deadline, frontEnd_.NextBlinkFlip()));
  }
}

bool HostWaits::WaitForEscape(Microseconds deadline) {
  const std::uint64_t from = KeyEvents();
  const bool gameWaitEndedReady = waitEndedReady_;
  const bool escape =
      WaitForInput([from](InputQueues& queues) { return queues.TakeEscapeRelease(from); }, deadline);
  // Not the game's own wait: the next poll of the keys must not skip its sleep for it.
  waitEndedReady_ = gameWaitEndedReady;
  return escape;
}

void HostWaits::SleepUntilEvent(std::uint64_t seen) {
  frontEnd_.Sleep(seen, frontEnd_.NextBlinkFlip());
  frontEnd_.CheckForEnd();
}

std::uint64_t HostWaits::KeyEvents() {
  return input_.WithQueues([](InputQueues& queues) { return queues.KeyEvents(); });
}

void HostWaits::Pause(Microseconds deadline) {
  if (!pauseSpan_) pauseSpan_ = PauseSpan{KeyEvents(), 0};
  WaitForWake([] { return false; }, deadline);
  pauseSpan_->to = KeyEvents();
}

std::optional<HostWaits::PauseSpan> HostWaits::TakePauseSpan() {
  const auto span = pauseSpan_;
  pauseSpan_.reset();
  return span;
}

bool HostWaits::TakeWaitEndedReady() {
  const bool ready = waitEndedReady_;
  waitEndedReady_ = false;
  return ready;
}

}  // namespace astrion
