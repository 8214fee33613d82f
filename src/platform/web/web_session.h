// The page while the game runs in it: the key events the page delivers, the
// queues the keyboard reads, and the presentation of video memory. Every wait
// of the game presents first and then gives the page its turn, so the page
// draws and takes key events while the game waits.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/terminal/input_queues.h"
#include "platform/video_memory.h"
#include "platform/web/web_screen.h"

namespace astrion {

class WebSession {
 public:
  enum class KeyEvent { kPress, kRepeat, kRelease };

  WebSession(const VideoMemory& screen, double startMs) : screen_(screen), presenter_(screen, startMs) {}

  // From the page: a key event by its KeyboardEvent.code, with the character
  // its KeyboardEvent.key types (0 for none).
  void Key(std::string_view code, KeyEvent event, char32_t text);
  // From the page: the page lost the keyboard, so held keys are let go.
  void ReleaseHeldKeys();

  void Present();
  // Presents, then gives the page its turn until `ready()` holds or the
  // clock reaches `deadlineMs`; true when ready.
  bool WaitUntil(const std::function<bool()>& ready, std::optional<double> deadlineMs);

  InputQueues& Queues() { return queues_; }
  const VideoMemory& Screen() const { return screen_; }

 private:
  const VideoMemory& screen_;
  WebScreen presenter_;
  InputQueues queues_;
  // Make codes of the keys held down, with the 0xE0 prefix as bit 8.
  std::array<bool, 512> held_{};
};

}  // namespace astrion
