/*
 * Blocks runs until virtual time or a condition releases them; the last run to start waiting moves
 * the clock itself, on its own thread. One mutex guards the clock, the participants and the event
 * queue. It is recursive because events and conditions run while it is held, and an event may call
 * Schedule or Wake.
 */
#include "support/virtual_time.h"

#include <stdexcept>
#include <utility>

namespace astrion::testing {

Microseconds VirtualTime::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

int VirtualTime::Join() {
  std::lock_guard lock(mutex_);
  const int id = nextParticipant_++;
  participants_[id] = Participant{};
  return id;
}

void VirtualTime::Leave(int participant) {
  std::lock_guard lock(mutex_);
  participants_.erase(participant);
  // The run that left may have been the only one not waiting, so the sleepers must look again.
  changed_.notify_all();
}

bool VirtualTime::EveryoneWaits() const {
  for (const auto& [id, participant] : participants_) {
    if (!participant.waiting) return false;
  }
  return true;
}

void VirtualTime::ReleaseFinishedWaits() {
  for (auto& [id, participant] : participants_) {
    if (!participant.waiting) continue;
    if ((participant.ready && (*participant.ready)()) || now_ >= participant.deadline) {
      participant.waiting = false;
    }
  }
  changed_.notify_all();
}

void VirtualTime::Advance() {
  Microseconds next = Microseconds::max();
  for (const auto& [id, participant] : participants_) {
    if (participant.deadline < next) next = participant.deadline;
  }
  if (!events_.empty() && events_.begin()->first < next) next = events_.begin()->first;
  if (next == Microseconds::max()) {
    throw std::logic_error("virtual time: every run waits forever and nothing is scheduled");
  }
  if (next > now_) now_ = next;
  while (!events_.empty() && events_.begin()->first <= now_) {
    // Taken off the queue first, since the event may schedule more; one due by now is run by this
    // same loop.
    Event event = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    event();
  }
  ReleaseFinishedWaits();
}

bool VirtualTime::Wait(int participant, const std::function<bool()>* ready, Microseconds deadline) {
  std::unique_lock lock(mutex_);
  if (ready && (*ready)()) return true;
  if (deadline <= now_) return false;
  Participant& self = participants_.at(participant);
  self.waiting = true;
  self.ready = ready;
  self.deadline = deadline;
  while (self.waiting) {
    // An advance may release only other runs, or none, so the loop repeats until
    // ReleaseFinishedWaits has cleared this run's own flag.
    if (EveryoneWaits()) {
      Advance();
      continue;
    }
    changed_.wait(lock);
  }
  self.ready = nullptr;
  return ready && (*ready)();
}

void VirtualTime::Schedule(Microseconds at, Event event) {
  std::lock_guard lock(mutex_);
  events_.emplace(at < now_ ? now_ : at, std::move(event));
}

void VirtualTime::Wake() {
  std::lock_guard lock(mutex_);
  ReleaseFinishedWaits();
}

}  // namespace astrion::testing
