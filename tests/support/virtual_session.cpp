/*
 * Turns each sleep of the run into either a step of the player or a wait on the shared virtual
 * clock, which ends with new input, the deadline or the player's next look.
 */
#include "support/virtual_session.h"

#include <algorithm>

namespace astrion::testing {

VirtualSession::VirtualSession(VirtualTime& time, const VideoMemory& screen, VirtualPlayer& player)
    : time_(time), screen_(screen), player_(player), participant_(time.Join()) {
  // Events from other threads (a serial byte, a key) wake a sleeping run.
  Input().SetListener([&time] { time.Wake(); });
  player_.Attach(Input());
}

void VirtualSession::Present() {
  if (screen_.Revision() == presented_) return;
  presented_ = screen_.Revision();
  ++frames;
  if (onFrame) onFrame();
}

void VirtualSession::Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) {
  ++sleeps;
  if (player_.Act()) return;
  Microseconds until = deadline.value_or(Microseconds::max());
  if (const auto look = player_.NextLook()) until = std::min(until, *look);
  HostInput& input = Input();
  // The clock keeps only a pointer to this local, so it has to outlive the call to Wait.
  const std::function<bool()> woken = [&input, seen] { return input.Events() != seen; };
  time_.Wait(participant_, &woken, until);
}

void VirtualSession::Leave() {
  if (joined_) time_.Leave(participant_);
  joined_ = false;
}

}  // namespace astrion::testing
