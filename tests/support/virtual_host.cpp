/*
 * Puts the host's keyboard and clock on virtual time. The front end sleeps as a participant of
 * that time, until a deadline or until the input's event count moves; the player schedules key
 * events on the same time, and they go into the same input. HostMachine joins both to the rest of
 * a platform, on a time of its own or a shared one.
 */
#include "support/virtual_host.h"

namespace astrion::testing {

VirtualFrontEnd::VirtualFrontEnd(VirtualTime& time, HostInput& input, const VideoMemory& screen)
    : time_(time), input_(input), screen_(screen), participant_(time.Join()) {
  // Events from other threads (a serial byte, a key) wake a sleeping run.
  input_.SetListener([&time] { time.Wake(); });
}

void VirtualFrontEnd::Present() {
  // Only the latest revision is compared, so several changes between two calls make one frame.
  if (screen_.Revision() == presented_) return;
  presented_ = screen_.Revision();
  ++frames;
  if (onFrame) onFrame();
}

void VirtualFrontEnd::Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) {
  ++sleeps;
  const std::function<bool()> woken = [this, seen] { return input_.Events() != seen; };
  time_.Wait(participant_, &woken, deadline.value_or(Microseconds::max()));
}

void VirtualFrontEnd::Leave() {
  // Guarded because the destructor calls Leave again after an explicit one; the participant must
  // leave just once.
  if (joined_) time_.Leave(participant_);
  joined_ = false;
}

void VirtualPlayer::At(Microseconds at, KeyAction action, KeyboardKey key, std::uint8_t character) {
  HostInput& input = input_;
  time_.Schedule(at, [&input, at, action, key, character] {
    input.Deliver([&](InputQueues& queues) {
      queues.KeyEvent(action, key, at);
      if (character != 0 && action != KeyAction::kRelease) queues.Key({key.make, character});
    });
  });
}

void VirtualPlayer::Stroke(Microseconds at, KeyboardKey key, bool releaseEvents, int holdMs) {
  if (!releaseEvents) {
    At(at, KeyAction::kTap, key);
    return;
  }
  At(at, KeyAction::kPress, key);
  At(at + std::chrono::milliseconds(holdMs), KeyAction::kRelease, key);
}

HostMachine::HostMachine(VirtualTime* sharedTime)
    : ownTime_(sharedTime ? nullptr : std::make_unique<VirtualTime>()),
      time(sharedTime ? *sharedTime : *ownTime_),
      front(time, input, screen),
      waits(front, input),
      keyboard(waits),
      clock(waits),
      speaker(clock),
      files(folder.Path()),
      platform{screen, keyboard, speaker, clock, calendar, random, files, serial, end},
      player(time, input) {}

}  // namespace astrion::testing
