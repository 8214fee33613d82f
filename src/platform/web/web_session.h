// The page while the game runs in it: the key events the page delivers to the
// host's keyboard queues, video memory presented on the canvas, and sleeps
// that give the page its turn, so that it draws and takes key events while
// the game waits.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host/host_input.h"
#include "platform/host/host_session.h"
#include "platform/host/pressed_keys.h"
#include "platform/video_memory.h"
#include "platform/web/web_screen.h"

namespace astrion {

class WebSession final : public HostSession {
 public:
  enum class KeyEvent { kPress, kRepeat, kRelease };

  explicit WebSession(const VideoMemory& screen);

  // From the page: a key event by its KeyboardEvent.code, with the character
  // its KeyboardEvent.key types (0 for none).
  void Key(std::string_view code, KeyEvent event, char32_t text);
  // From the page: it lost the keyboard, so the keys held are let go.
  void ForgetHeldKeys();

  const VideoMemory& Screen() const { return screen_; }

  Microseconds Now() override;
  void Present() override;
  // A page ends the program only by being closed, which ends everything.
  void CheckForEnd() override {}
  std::optional<Microseconds> NextBlinkFlip() override;
  void Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) override;

 private:
  const VideoMemory& screen_;
  HostInput& input_;
  double startMs_;
  WebScreen presenter_;
  // The keys the game saw go down; a release or repeat of any other is not
  // the game's (pressed before the page had the keyboard).
  PressedKeys pressed_;
};

}  // namespace astrion
