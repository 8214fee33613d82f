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
    frontEnd_.CheckForEnd();
    frontEnd_.Present();
    // Read before the test: an event between the two ends the sleep at once.
    const std::uint64_t seen = input_.Events();
    if (ready()) return true;
    if (deadline && frontEnd_.Now() >= *deadline) return false;
    frontEnd_.Sleep(seen, Earliest(deadline, frontEnd_.NextBlinkFlip()));
  }
}

}  // namespace astrion
