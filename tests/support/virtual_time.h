// One discrete-event clock for one or more runs, each on its own thread. Time
// moves only when every run waits: then it jumps to the earliest deadline or
// event, delivers the events due and wakes the runs whose wait is over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "platform/clock.h"

namespace astrion::testing {

class VirtualTime {
 public:
  using Event = std::function<void()>;

  Microseconds Now();
  // A run takes part from Join until Leave; while any run takes part and is
  // not waiting, time stands still.
  int Join();
  void Leave(int participant);
  // Blocks until `ready` (may be null) holds or `deadline` has come; returns
  // whether `ready` holds. `ready` is evaluated with the clock's lock held.
  bool Wait(int participant, const std::function<bool()>* ready, Microseconds deadline);
  // Runs `event` at time `at`, under the clock's lock, from whichever run
  // moves time forward. Events at equal times run in the order scheduled.
  void Schedule(Microseconds at, Event event);
  // Re-tests the conditions of the waiting runs.
  void Wake();

 private:
  struct Participant {
    bool waiting = false;
    const std::function<bool()>* ready = nullptr;
    Microseconds deadline{};
  };

  bool EveryoneWaits() const;
  void Advance();
  void ReleaseFinishedWaits();

  std::recursive_mutex mutex_;
  std::condition_variable_any changed_;
  Microseconds now_{0};
  int nextParticipant_ = 0;
  std::map<int, Participant> participants_;
  std::multimap<Microseconds, Event> events_;
};

}  // namespace astrion::testing
