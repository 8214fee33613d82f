// Every wait of the game on the host: the screen is presented first, so that
// what the game wrote is shown before it blocks, and the front end sleeps
// until an event, the deadline or the next blink flip, never spinning.
#pragma once

#include <functional>
#include <optional>

#include "platform/host/front_end.h"
#include "platform/host/host_input.h"

namespace astrion {

class HostWaits {
 public:
  HostWaits(FrontEnd& frontEnd, HostInput& input) : frontEnd_(frontEnd), input_(input) {}

  Microseconds Now() { return frontEnd_.Now(); }
  FrontEnd& Front() { return frontEnd_; }
  HostInput& Input() { return input_; }

  // Waits until `readyLocked()` (tested with the queues locked) holds, or
  // until `deadline`; true when ready.
  bool WaitForInput(const std::function<bool(InputQueues&)>& readyLocked, std::optional<Microseconds> deadline);
  // Waits until `ready()` (tested with no lock held) holds, or until
  // `deadline`; `ready` is tested again after every event.
  bool WaitForWake(const std::function<bool()>& ready, std::optional<Microseconds> deadline);

 private:
  FrontEnd& frontEnd_;
  HostInput& input_;
};

}  // namespace astrion
