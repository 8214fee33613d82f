// The session of a virtual machine: the host's own keyboard port, waits and
// clock (platform/host) on virtual time. It counts its frames, and its sleeps
// go to the virtual clock, where the player may act first.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/host/host_session.h"
#include "platform/video_memory.h"
#include "support/virtual_player.h"
#include "support/virtual_time.h"

namespace astrion::testing {

class VirtualSession final : public HostSession {
 public:
  VirtualSession(VirtualTime& time, const VideoMemory& screen, VirtualPlayer& player);
  ~VirtualSession() override { Leave(); }

  Microseconds Now() override { return time_.Now(); }
  // A frame whenever video memory changed; `onFrame` sees each.
  void Present() override;
  void CheckForEnd() override {}
  // While the game asks the keyboard, the player's next step comes first.
  void Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) override;
  // The run has ended: the other runs no longer wait for it.
  void Leave();

  std::function<void()> onFrame;
  int frames = 0;
  int sleeps = 0;

 private:
  VirtualTime& time_;
  const VideoMemory& screen_;
  VirtualPlayer& player_;
  int participant_;
  bool joined_ = true;
  std::uint64_t presented_ = 0;
};

}  // namespace astrion::testing
