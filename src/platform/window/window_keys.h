// The window's keyboard events as the PC's keyboard and BIOS deliver them:
// key-down and key-up become make and break codes at the keyboard port (with
// the 0xE0 prefix where the PC sends it), SDL's key repeats become typematic
// repeats, typed text becomes code page 437 keystrokes, and the lock keys
// switch the lock states of the flags byte as the BIOS does.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "platform/terminal/input_decoder.h"

namespace astrion::window {

class WindowKeys {
 public:
  enum class WindowAction { kNone, kToggleFullscreen };

  // The lock states that SDL knows at start.
  void SetLocksFromModifiers(SDL_Keymod modifiers);

  // F11 is the window's own key and never reaches the game.
  WindowAction KeyEvent(SDL_Scancode code, bool down, bool repeat, InputSink& sink);
  void TextEvent(std::string_view utf8, InputSink& sink);

  std::uint8_t Flags() const { return flags_; }
  void SetFlags(std::uint8_t flags) { flags_ = flags; }

 private:
  std::uint8_t flags_ = 0;
  // The make code of the last key pressed, which typed the text that follows.
  std::uint8_t lastMake_ = 0;
};

}  // namespace astrion::window
