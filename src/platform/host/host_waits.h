// Every wait of the game on the host: the screen is presented first, so that
// what the game wrote is shown before it blocks, and the front end sleeps
// until an event, the deadline or the next blink flip, never spinning.
#pragma once

#include <cstdint>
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
  // One sleep of a poll that found nothing new: until the next event (a key,
  // a serial byte, a signal) or blink flip. The caller presented.
  void SleepUntilEvent(std::uint64_t seen);

  // Waits until `deadline` for the player to release ESC, which it takes;
  // true when ESC came. For the host's own waits (another program's lock).
  bool WaitForEscape(Microseconds deadline);

  // A pause of the game: the keyboard port is not polled meanwhile.
  void Pause(Microseconds deadline);
  // The key events between the start of the first pause since the last
  // call and the end of the last one, if there was a pause.
  struct PauseSpan {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
  };
  std::optional<PauseSpan> TakePauseSpan();
  // Whether a wait since the last call ended because its condition held:
  // the game may have more to take (a serial ring read only in part).
  bool TakeWaitEndedReady();

 private:
  std::uint64_t KeyEvents();

  FrontEnd& frontEnd_;
  HostInput& input_;
  std::optional<PauseSpan> pauseSpan_;
  bool waitEndedReady_ = false;
};

}  // namespace astrion
