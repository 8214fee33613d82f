// The window's keyboard events as the PC's keyboard and BIOS deliver them:
// key-down and key-up become presses and releases of the PC's keys (set-1
// make codes, with the 0xE0 prefix where the PC sends one), SDL's key
// repeats become typematic repeats, typed text becomes code page 437
// keystrokes, and the lock keys switch the lock states of the flags byte as
// the BIOS does.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "platform/host/input_sink.h"
#include "platform/host/pressed_keys.h"

namespace astrion::window {

// The flags byte's lock bits that SDL's modifier state shows.
std::uint8_t LockBitsOf(SDL_Keymod modifiers);

class WindowKeys {
 public:
  // What a key event asks of the window and the flags byte besides the port.
  struct Effect {
    bool toggleFullscreen = false;  // F11, the window's own key: never the game's
    std::uint8_t lockToggled = 0;   // a lock key's bit in the flags byte
  };

  // `at` is the event's time on the host's monotonic clock.
  Effect KeyEvent(SDL_Scancode code, bool down, bool repeat, Microseconds at, InputSink& sink);
  void TextEvent(std::string_view utf8, InputSink& sink);
  // The window lost the keyboard: the keys held in it are forgotten without
  // acting, and a key-up that arrives for them later is dropped.
  void FocusLost(InputSink& sink) { pressed_.ForgetAll(sink); }

 private:
  PressedKeys pressed_;
  // The make code of the last key pressed, which typed the text that follows.
  std::uint8_t lastMake_ = 0;
};

}  // namespace astrion::window
