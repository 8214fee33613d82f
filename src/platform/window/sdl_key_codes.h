// The PC keyboard's keys of SDL's keys, which SDL names by their place on
// the keyboard (USB usage codes), whatever the layout.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/host/pc_keys.h"
#include "platform/scan_codes.h"

namespace astrion::window {

// Keys the PC's keyboard has no code for (or that send longer sequences,
// Print Screen and Pause) give nothing.
constexpr std::optional<KeyboardKey> KeyboardKeyOf(SDL_Scancode code) {
  using pc_keys::Extended;
  using pc_keys::Plain;
  // SDL counts the letters a..z and the digits 1..9, 0 in a row each.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    // The offset from A becomes the offset from 'a': SDL_SCANCODE_C is A + 2 and gives U'c'. The
    // make code is looked up by character because the PC numbers its keys along the keyboard's
    // rows, not by the alphabet.
    return Plain(scan::MakeOfAscii(U'a' + static_cast<char32_t>(code - SDL_SCANCODE_A)));
  }
  // Stops at 9: SDL puts 0 after 9, where the same sum would give U'1' + 9, a colon.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
    return Plain(scan::MakeOfAscii(U'1' + static_cast<char32_t>(code - SDL_SCANCODE_1)));
  }
  // Plain gives a make code alone, Extended one behind the PC's 0xE0 prefix, so two keys may share
  // a make code and still differ.
  switch (code) {
    case SDL_SCANCODE_0: return Plain(scan::MakeOfAscii(U'0'));
    case SDL_SCANCODE_F1: return Plain(scan::kF1);
    case SDL_SCANCODE_F2: return Plain(scan::kF2);
    case SDL_SCANCODE_F3: return Plain(scan::kF3);
    case SDL_SCANCODE_F4: return Plain(scan::kF4);
    case SDL_SCANCODE_F5: return Plain(scan::kF5);
    case SDL_SCANCODE_F6: return Plain(scan::kF6);
    case SDL_SCANCODE_F7: return Plain(scan::kF7);
    case SDL_SCANCODE_F8: return Plain(scan::kF8);
    case SDL_SCANCODE_F9: return Plain(scan::kF9);
    case SDL_SCANCODE_F10: return Plain(scan::kF10);
    // WindowKeys::KeyEvent takes F11 for the full-screen switch and returns before it asks here.
    case SDL_SCANCODE_F11: return Plain(scan::kF11);
    case SDL_SCANCODE_F12: return Plain(scan::kF12);
    case SDL_SCANCODE_RETURN: return Plain(scan::kEnter);
    case SDL_SCANCODE_ESCAPE: return Plain(scan::kEsc);
    case SDL_SCANCODE_BACKSPACE: return Plain(scan::kBackspace);
    case SDL_SCANCODE_TAB: return Plain(scan::kTab);
    case SDL_SCANCODE_SPACE: return Plain(scan::kSpace);
    case SDL_SCANCODE_MINUS: return Plain(scan::kMinus);
    case SDL_SCANCODE_EQUALS: return Plain(scan::kEquals);
    case SDL_SCANCODE_LEFTBRACKET: return Plain(scan::kLeftBracket);
    case SDL_SCANCODE_RIGHTBRACKET: return Plain(scan::kRightBracket);
    case SDL_SCANCODE_BACKSLASH: return Plain(scan::kBackslash);
    // The key that ISO keyboards have in place of the US backslash sends the same code on a PC, so
    // two SDL keys become one.
    case SDL_SCANCODE_NONUSHASH: return Plain(scan::kBackslash);
    case SDL_SCANCODE_SEMICOLON: return Plain(scan::kSemicolon);
    case SDL_SCANCODE_APOSTROPHE: return Plain(scan::kApostrophe);
    case SDL_SCANCODE_GRAVE: return Plain(scan::kGrave);
    case SDL_SCANCODE_COMMA: return Plain(scan::kComma);
    case SDL_SCANCODE_PERIOD: return Plain(scan::kPeriod);
    case SDL_SCANCODE_SLASH: return Plain(scan::kSlash);
    // The extra key beside the left Shift of ISO keyboards has a code of its own, apart from the
    // backslash above.
    case SDL_SCANCODE_NONUSBACKSLASH: return Plain(scan::kNonUsBackslash);
    case SDL_SCANCODE_CAPSLOCK: return Plain(scan::kCapsLock);
    case SDL_SCANCODE_SCROLLLOCK: return Plain(scan::kScrollLock);
    case SDL_SCANCODE_NUMLOCKCLEAR: return Plain(scan::kNumLock);
    // Left Ctrl and left Alt are the plain ones; their right-hand twins below use the same codes
    // with Extended.
    case SDL_SCANCODE_LCTRL: return Plain(scan::kCtrl);
    case SDL_SCANCODE_LSHIFT: return Plain(scan::kLeftShift);
    case SDL_SCANCODE_LALT: return Plain(scan::kAlt);
    // Right Shift has its own make code on the PC, so unlike right Ctrl and right Alt it needs no
    // prefix.
    case SDL_SCANCODE_RSHIFT: return Plain(scan::kRightShift);
    // The keypad: the PC's digits and navigation share these codes.
    case SDL_SCANCODE_KP_MULTIPLY: return Plain(scan::kKeypadMultiply);
    case SDL_SCANCODE_KP_MINUS: return Plain(scan::kKeypadMinus);
    case SDL_SCANCODE_KP_PLUS: return Plain(scan::kKeypadPlus);
    // Indexed by the digit on the key, whatever Num Lock says: the choice between digit and
    // navigation is not made here.
    case SDL_SCANCODE_KP_7: return Plain(scan::kKeypadDigit[7]);
    case SDL_SCANCODE_KP_8: return Plain(scan::kKeypadDigit[8]);
    case SDL_SCANCODE_KP_9: return Plain(scan::kKeypadDigit[9]);
    case SDL_SCANCODE_KP_4: return Plain(scan::kKeypadDigit[4]);
    case SDL_SCANCODE_KP_5: return Plain(scan::kKeypadDigit[5]);
    case SDL_SCANCODE_KP_6: return Plain(scan::kKeypadDigit[6]);
    case SDL_SCANCODE_KP_1: return Plain(scan::kKeypadDigit[1]);
    case SDL_SCANCODE_KP_2: return Plain(scan::kKeypadDigit[2]);
    case SDL_SCANCODE_KP_3: return Plain(scan::kKeypadDigit[3]);
    case SDL_SCANCODE_KP_0: return Plain(scan::kKeypadDigit[0]);
    // The keypad's period shares Delete's code; the separate Delete key below is the Extended one.
    case SDL_SCANCODE_KP_PERIOD: return Plain(scan::kDelete);
    // The separate cursor block and the keys added to the 101-key keyboard.
    case SDL_SCANCODE_KP_ENTER: return Extended(scan::kEnter);
    // Only the prefix tells this key from the main slash.
    case SDL_SCANCODE_KP_DIVIDE: return Extended(scan::kSlash);
    case SDL_SCANCODE_RCTRL: return Extended(scan::kCtrl);
    case SDL_SCANCODE_RALT: return Extended(scan::kAlt);
    case SDL_SCANCODE_LGUI: return Extended(scan::kLeftGui);
    case SDL_SCANCODE_RGUI: return Extended(scan::kRightGui);
    case SDL_SCANCODE_APPLICATION: return Extended(scan::kApplication);
    case SDL_SCANCODE_INSERT: return Extended(scan::kInsert);
    case SDL_SCANCODE_DELETE: return Extended(scan::kDelete);
    // Home is the code of keypad 7 behind the prefix, and the other navigation keys pair with the
    // keypad in the same way.
    case SDL_SCANCODE_HOME: return Extended(scan::kHome);
    case SDL_SCANCODE_END: return Extended(scan::kEnd);
    case SDL_SCANCODE_PAGEUP: return Extended(scan::kPageUp);
    case SDL_SCANCODE_PAGEDOWN: return Extended(scan::kPageDown);
    case SDL_SCANCODE_UP: return Extended(scan::kUp);
    case SDL_SCANCODE_DOWN: return Extended(scan::kDown);
    case SDL_SCANCODE_LEFT: return Extended(scan::kLeft);
    case SDL_SCANCODE_RIGHT: return Extended(scan::kRight);
    // Print Screen, Pause and media keys end up here; WindowKeys::KeyEvent then drops the event.
    default: return std::nullopt;
  }
}

}  // namespace astrion::window
