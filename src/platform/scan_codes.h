// The make codes (scan code set 1) of every key the game acts on.
#pragma once

#include <cstdint>

namespace astrion {

// A make code of the PC keyboard; 0 means no key.
using ScanCode = std::uint8_t;

namespace scan {
inline constexpr ScanCode kNone = 0;
inline constexpr ScanCode kEsc = 1;
inline constexpr ScanCode kDigit1 = 2;
inline constexpr ScanCode kDigit2 = 3;
inline constexpr ScanCode kDigit3 = 4;
inline constexpr ScanCode kDigit4 = 5;
inline constexpr ScanCode kBackspace = 14;
inline constexpr ScanCode kTab = 15;
inline constexpr ScanCode kEnter = 28;
inline constexpr ScanCode kCtrl = 29;
inline constexpr ScanCode kJ = 36;
inline constexpr ScanCode kN = 49;
inline constexpr ScanCode kAlt = 56;
inline constexpr ScanCode kSpace = 57;
inline constexpr ScanCode kF1 = 59;
inline constexpr ScanCode kF2 = 60;
inline constexpr ScanCode kF3 = 61;
inline constexpr ScanCode kF4 = 62;
inline constexpr ScanCode kF5 = 63;
inline constexpr ScanCode kF6 = 64;
inline constexpr ScanCode kF7 = 65;
inline constexpr ScanCode kUp = 72;      // also keypad 8
inline constexpr ScanCode kPageUp = 73;  // also keypad 9
inline constexpr ScanCode kLeft = 75;    // also keypad 4
inline constexpr ScanCode kRight = 77;   // also keypad 6
inline constexpr ScanCode kEnd = 79;     // also keypad 1
inline constexpr ScanCode kDown = 80;    // also keypad 2
inline constexpr ScanCode kPageDown = 81;  // also keypad 3
inline constexpr ScanCode kInsert = 82;    // also keypad 0
// The release of a key is its make code plus this.
inline constexpr std::uint8_t kBreakBit = 0x80;
// Sent before the keys of the separate cursor block and right Ctrl/Alt.
inline constexpr std::uint8_t kExtendedPrefix = 0xE0;
}  // namespace scan

}  // namespace astrion
