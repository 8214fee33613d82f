// The keys a terminal reports, as the PC keyboard's keys: by the character
// they type, by the numbers and letters of their escape sequences, and by
// kitty's codes of the keys that have no character.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/pc_keys.h"
#include "platform/scan_codes.h"

namespace astrion::key_table {

using pc_keys::Extended;
using pc_keys::KeyPress;
using pc_keys::Plain;
using pc_keys::PressOf;

// The German keys of the umlauts and sharp s, by their CP437 byte.
constexpr ScanCode MakeOfGermanLetter(std::uint8_t cp437) {
  switch (cp437) {
    case 0x84: case 0x8E: return scan::kApostrophe;  // ä Ä
    case 0x94: case 0x99: return scan::kSemicolon;   // ö Ö
    case 0x81: case 0x9A: return scan::kLeftBracket;  // ü Ü
    case 0xE1: return scan::kMinus;                   // ß
    default: return scan::kNone;
  }
}

// The key that types a printable character, CP437 byte `cp437`, code point `c`.
constexpr KeyboardKey KeyOfCharacter(char32_t c, std::uint8_t cp437) {
  return Plain(c < 0x80 ? scan::MakeOfAscii(c) : MakeOfGermanLetter(cp437));
}

// A keypad key by its digit, typing the digit or (Num Lock off) nothing.
constexpr KeyPress KeypadDigit(int digit, bool typesDigit) {
  return PressOf(Plain(scan::kKeypadDigit[digit]), typesDigit ? static_cast<std::uint8_t>('0' + digit) : 0);
}

// The keys of `CSI n ~` (xterm, tmux, kitty and the Linux console).
constexpr std::optional<KeyboardKey> KeyOfTildeNumber(std::uint32_t number) {
  switch (number) {
    case 1: case 7: return Extended(scan::kHome);
    case 2: return Extended(scan::kInsert);
    case 3: return Extended(scan::kDelete);
    case 4: case 8: return Extended(scan::kEnd);
    case 5: return Extended(scan::kPageUp);
    case 6: return Extended(scan::kPageDown);
    case 11: return Plain(scan::kF1);
    case 12: return Plain(scan::kF2);
    case 13: return Plain(scan::kF3);
    case 14: return Plain(scan::kF4);
    case 15: return Plain(scan::kF5);
    case 17: return Plain(scan::kF6);
    case 18: return Plain(scan::kF7);
    case 19: return Plain(scan::kF8);
    case 20: return Plain(scan::kF9);
    case 21: return Plain(scan::kF10);
    case 23: return Plain(scan::kF11);
    case 24: return Plain(scan::kF12);
    default: return std::nullopt;
  }
}

// The keys of `CSI x` and `ESC O x` by their final letter.
constexpr std::optional<KeyboardKey> KeyOfFinalLetter(char final) {
  switch (final) {
    case 'A': return Extended(scan::kUp);
    case 'B': return Extended(scan::kDown);
    case 'C': return Extended(scan::kRight);
    case 'D': return Extended(scan::kLeft);
    case 'F': return Extended(scan::kEnd);
    case 'H': return Extended(scan::kHome);
    case 'E': return Plain(scan::kKeypad5);
    case 'P': return Plain(scan::kF1);
    case 'Q': return Plain(scan::kF2);
    case 'R': return Plain(scan::kF3);
    case 'S': return Plain(scan::kF4);
    case 'Z': return Plain(scan::kTab);  // Shift+Tab
    default: return std::nullopt;
  }
}

// Kitty's codes of the keys that have no character.
namespace kitty {
inline constexpr std::uint32_t kKeypad0 = 57399;  // ..57408 keypad 9, with Num Lock on
inline constexpr std::uint32_t kKeypadEnter = 57414;
inline constexpr std::uint32_t kKeypadLeft = 57417;
inline constexpr std::uint32_t kKeypadBegin = 57427;
inline constexpr std::uint32_t kLeftShift = 57441;
inline constexpr std::uint32_t kLeftControl = 57442;
inline constexpr std::uint32_t kLeftAlt = 57443;
inline constexpr std::uint32_t kRightShift = 57447;
inline constexpr std::uint32_t kRightControl = 57448;
inline constexpr std::uint32_t kRightAlt = 57449;
}  // namespace kitty

// The keypad's keys with Num Lock off, from kitty's KP_LEFT (57417) on.
inline constexpr ScanCode kKittyKeypadMake[11] = {
    scan::kLeft, scan::kRight, scan::kUp,  scan::kDown,   scan::kPageUp,  scan::kPageDown,
    scan::kHome, scan::kEnd,   scan::kInsert, scan::kDelete, scan::kKeypad5};

constexpr std::optional<KeyPress> KeyOfKittyFunctionalCode(std::uint32_t code) {
  if (code >= kitty::kKeypad0 && code < kitty::kKeypad0 + 10) {
    return KeypadDigit(static_cast<int>(code - kitty::kKeypad0), true);
  }
  if (code >= kitty::kKeypadLeft && code <= kitty::kKeypadBegin) {
    return PressOf(Plain(kKittyKeypadMake[code - kitty::kKeypadLeft]));
  }
  switch (code) {
    case kitty::kKeypadEnter: return PressOf(Extended(scan::kEnter));
    case kitty::kLeftShift: return PressOf(Plain(scan::kLeftShift));
    case kitty::kRightShift: return PressOf(Plain(scan::kRightShift));
    case kitty::kLeftControl: return PressOf(Plain(scan::kCtrl));
    case kitty::kRightControl: return PressOf(Extended(scan::kCtrl));
    case kitty::kLeftAlt: return PressOf(Plain(scan::kAlt));
    case kitty::kRightAlt: return PressOf(Extended(scan::kAlt));
    default: return std::nullopt;
  }
}

}  // namespace astrion::key_table
