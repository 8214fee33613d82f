// What a session (a terminal, a window, a page, a test's virtual screen) does
// for the host's shared keyboard and clock: tell the time, show video memory,
// notice that the outside wants the program to end, and sleep until
// something happens. The session owns the input its event sources fill.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/host/host_input.h"

namespace astrion {

class HostSession {
 public:
  HostSession() = default;
  virtual ~HostSession() = default;
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  HostInput& Input() { return input_; }

  // Monotonic time, the scale of every deadline below.
  virtual Microseconds Now() = 0;
  // Shows video memory when it changed since the last frame (or when the
  // session needs a full one, after a resize). Cheap when nothing changed.
  virtual void Present() = 0;
  // Ends the program when the outside asked for it (a signal, a closed window).
  virtual void CheckForEnd() = 0;
  // When the picture changes by itself next (a blink phase the session
  // draws), if ever: waits end then, so that Present() can show it.
  virtual std::optional<Microseconds> NextBlinkFlip() { return std::nullopt; }
  // Sleeps until the input's event count differs from `seen`, or until
  // `deadline` (none: no limit). May return early.
  virtual void Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) = 0;

 private:
  HostInput input_;
};

}  // namespace astrion
