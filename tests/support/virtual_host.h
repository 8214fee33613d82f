// The host's own keyboard port, presenter timing and clock (platform/host) on
// virtual time: a front end that sleeps on the virtual clock and counts its
// frames, and a player who does things with keys at given times.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/host/front_end.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_input.h"
#include "platform/host/host_keyboard.h"
#include "platform/host/host_waits.h"
#include "support/virtual_platform.h"

namespace astrion::testing {

class VirtualFrontEnd final : public FrontEnd {
 public:
  VirtualFrontEnd(VirtualTime& time, HostInput& input, const VideoMemory& screen);
  ~VirtualFrontEnd() override { Leave(); }
  VirtualFrontEnd(const VirtualFrontEnd&) = delete;
  VirtualFrontEnd& operator=(const VirtualFrontEnd&) = delete;

  Microseconds Now() override { return time_.Now(); }
  // A frame whenever video memory changed; `onFrame` sees each.
  void Present() override;
  void CheckForEnd() override {}
  void Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) override;
  // The run has ended: the other runs no longer wait for it.
  void Leave();

  std::function<void()> onFrame;
  int frames = 0;
  int sleeps = 0;

 private:
  VirtualTime& time_;
  HostInput& input_;
  const VideoMemory& screen_;
  int participant_;
  bool joined_ = true;
  std::uint64_t presented_ = 0;
};

// Key events at the port at given times, as a terminal (or a window) would
// deliver them.
class VirtualPlayer {
 public:
  VirtualPlayer(VirtualTime& time, HostInput& input) : time_(time), input_(input) {}

  void At(Microseconds at, KeyAction action, KeyboardKey key, std::uint8_t character = 0);
  // A key pressed at `at` and let go `holdMs` later: in a terminal with
  // release events as two events, in a legacy one as a tap at the press.
  void Stroke(Microseconds at, KeyboardKey key, bool releaseEvents, int holdMs = 40);

 private:
  VirtualTime& time_;
  HostInput& input_;
};

// One machine whose keyboard and clock are the host's own on virtual time.
class HostMachine {
 public:
  explicit HostMachine(VirtualTime* sharedTime = nullptr);

 private:
  std::unique_ptr<VirtualTime> ownTime_;

 public:
  VirtualTime& time;
  VideoMemory screen;
  HostInput input;
  VirtualFrontEnd front;
  HostWaits waits;
  HostKeyboard keyboard;
  HostClock clock;
  ToneLog speaker;
  FixedCalendar calendar;
  SeededRandom random;
  TempDir folder;
  HostFileSystem files;
  VirtualSerialPorts serial;
  EndChain end;
  Platform platform;
  VirtualPlayer player;
};

}  // namespace astrion::testing
