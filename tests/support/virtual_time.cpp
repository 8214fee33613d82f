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

void VirtualClock::Pause(std::uint32_t milliseconds) {
  time_.Wait(participant_, nullptr, time_.Now() + std::chrono::milliseconds(milliseconds));
}

bool VirtualClock::WaitFor(const std::function<bool()>& ready, Microseconds timeout) {
  const Microseconds now = time_.Now();
  const Microseconds deadline =
      timeout == kWaitForever || timeout > Microseconds::max() - now ? Microseconds::max()
                                                                     : now + timeout;
  return time_.Wait(participant_, &ready, deadline);
}

void VirtualClock::Leave() {
  if (joined_) time_.Leave(participant_);
  joined_ = false;
}

}  // namespace astrion::testing
