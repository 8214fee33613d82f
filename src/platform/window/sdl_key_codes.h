// The PC keyboard's scan codes (set 1) of SDL's keys, which SDL names by
// their place on the keyboard (USB usage codes), whatever the layout.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace astrion::window {

struct SetOneKey {
  std::uint8_t make = 0;
  bool extended = false;  // sent after the prefix 0xE0
  friend constexpr bool operator==(const SetOneKey&, const SetOneKey&) = default;
};

// SDL_SCANCODE_A (4) .. SDL_SCANCODE_Z (29).
inline constexpr std::uint8_t kLetterMakes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                  0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                  0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keys the PC's keyboard has no code for (or that send longer sequences,
// Print Screen and Pause) give nothing.
constexpr std::optional<SetOneKey> SetOneKeyOf(SDL_Scancode code) {
  const auto plain = [](int make) { return std::optional<SetOneKey>(SetOneKey{static_cast<std::uint8_t>(make), false}); };
  const auto extended = [](int make) { return std::optional<SetOneKey>(SetOneKey{static_cast<std::uint8_t>(make), true}); };
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return plain(kLetterMakes[code - SDL_SCANCODE_A]);
  // 1..9, 0 are 2..11 in the order of the keys.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) return plain(2 + (code - SDL_SCANCODE_1));
  // F1..F10 are 59..68.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) return plain(0x3B + (code - SDL_SCANCODE_F1));
  switch (code) {
    case SDL_SCANCODE_RETURN: return plain(0x1C);
    case SDL_SCANCODE_ESCAPE: return plain(0x01);
    case SDL_SCANCODE_BACKSPACE: return plain(0x0E);
    case SDL_SCANCODE_TAB: return plain(0x0F);
    case SDL_SCANCODE_SPACE: return plain(0x39);
    case SDL_SCANCODE_MINUS: return plain(0x0C);
    case SDL_SCANCODE_EQUALS: return plain(0x0D);
    case SDL_SCANCODE_LEFTBRACKET: return plain(0x1A);
    case SDL_SCANCODE_RIGHTBRACKET: return plain(0x1B);
    case SDL_SCANCODE_BACKSLASH: return plain(0x2B);
    case SDL_SCANCODE_NONUSHASH: return plain(0x2B);
    case SDL_SCANCODE_SEMICOLON: return plain(0x27);
    case SDL_SCANCODE_APOSTROPHE: return plain(0x28);
    case SDL_SCANCODE_GRAVE: return plain(0x29);
    case SDL_SCANCODE_COMMA: return plain(0x33);
    case SDL_SCANCODE_PERIOD: return plain(0x34);
    case SDL_SCANCODE_SLASH: return plain(0x35);
    case SDL_SCANCODE_NONUSBACKSLASH: return plain(0x56);
    case SDL_SCANCODE_CAPSLOCK: return plain(0x3A);
    case SDL_SCANCODE_F11: return plain(0x57);
    case SDL_SCANCODE_F12: return plain(0x58);
    case SDL_SCANCODE_SCROLLLOCK: return plain(0x46);
    case SDL_SCANCODE_NUMLOCKCLEAR: return plain(0x45);
    case SDL_SCANCODE_LCTRL: return plain(0x1D);
    case SDL_SCANCODE_LSHIFT: return plain(0x2A);
    case SDL_SCANCODE_LALT: return plain(0x38);
    case SDL_SCANCODE_RSHIFT: return plain(0x36);
    // The keypad: the PC's digits and navigation share these codes.
    case SDL_SCANCODE_KP_MULTIPLY: return plain(0x37);
    case SDL_SCANCODE_KP_MINUS: return plain(0x4A);
    case SDL_SCANCODE_KP_PLUS: return plain(0x4E);
    case SDL_SCANCODE_KP_7: return plain(0x47);
    case SDL_SCANCODE_KP_8: return plain(0x48);
    case SDL_SCANCODE_KP_9: return plain(0x49);
    case SDL_SCANCODE_KP_4: return plain(0x4B);
    case SDL_SCANCODE_KP_5: return plain(0x4C);
    case SDL_SCANCODE_KP_6: return plain(0x4D);
    case SDL_SCANCODE_KP_1: return plain(0x4F);
    case SDL_SCANCODE_KP_2: return plain(0x50);
    case SDL_SCANCODE_KP_3: return plain(0x51);
    case SDL_SCANCODE_KP_0: return plain(0x52);
    case SDL_SCANCODE_KP_PERIOD: return plain(0x53);
    // The separate cursor block and the keys added to the 101-key keyboard.
    case SDL_SCANCODE_KP_ENTER: return extended(0x1C);
    case SDL_SCANCODE_KP_DIVIDE: return extended(0x35);
    case SDL_SCANCODE_RCTRL: return extended(0x1D);
    case SDL_SCANCODE_RALT: return extended(0x38);
    case SDL_SCANCODE_LGUI: return extended(0x5B);
    case SDL_SCANCODE_RGUI: return extended(0x5C);
    case SDL_SCANCODE_APPLICATION: return extended(0x5D);
    case SDL_SCANCODE_INSERT: return extended(0x52);
    case SDL_SCANCODE_DELETE: return extended(0x53);
    case SDL_SCANCODE_HOME: return extended(0x47);
    case SDL_SCANCODE_END: return extended(0x4F);
    case SDL_SCANCODE_PAGEUP: return extended(0x49);
    case SDL_SCANCODE_PAGEDOWN: return extended(0x51);
    case SDL_SCANCODE_UP: return extended(0x48);
    case SDL_SCANCODE_DOWN: return extended(0x50);
    case SDL_SCANCODE_LEFT: return extended(0x4B);
    case SDL_SCANCODE_RIGHT: return extended(0x4D);
    default: return std::nullopt;
  }
}

}  // namespace astrion::window
