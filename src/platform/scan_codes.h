// The make codes (scan code set 1) of the PC keyboard: every key the game
// acts on, and the others the front ends map their keys onto.
#pragma once

#include <cstdint>
#include <string_view>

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
inline constexpr ScanCode kMinus = 12;
inline constexpr ScanCode kEquals = 13;
inline constexpr ScanCode kBackspace = 14;
inline constexpr ScanCode kTab = 15;
inline constexpr ScanCode kLeftBracket = 26;
inline constexpr ScanCode kRightBracket = 27;
inline constexpr ScanCode kEnter = 28;   // also the keypad's Enter, with the prefix
inline constexpr ScanCode kCtrl = 29;    // right Ctrl with the prefix
inline constexpr ScanCode kJ = 36;
inline constexpr ScanCode kSemicolon = 39;
inline constexpr ScanCode kApostrophe = 40;
inline constexpr ScanCode kGrave = 41;
inline constexpr ScanCode kLeftShift = 42;
inline constexpr ScanCode kBackslash = 43;
inline constexpr ScanCode kN = 49;
inline constexpr ScanCode kComma = 51;
inline constexpr ScanCode kPeriod = 52;
inline constexpr ScanCode kSlash = 53;  // also the keypad's divide, with the prefix
inline constexpr ScanCode kRightShift = 54;
inline constexpr ScanCode kKeypadMultiply = 55;
inline constexpr ScanCode kAlt = 56;  // right Alt with the prefix
inline constexpr ScanCode kSpace = 57;
inline constexpr ScanCode kCapsLock = 58;
inline constexpr ScanCode kF1 = 59;
inline constexpr ScanCode kF2 = 60;
inline constexpr ScanCode kF3 = 61;
inline constexpr ScanCode kF4 = 62;
inline constexpr ScanCode kF5 = 63;
inline constexpr ScanCode kF6 = 64;
inline constexpr ScanCode kF7 = 65;
inline constexpr ScanCode kF8 = 66;
inline constexpr ScanCode kF9 = 67;
inline constexpr ScanCode kF10 = 68;
inline constexpr ScanCode kNumLock = 69;
inline constexpr ScanCode kScrollLock = 70;
inline constexpr ScanCode kHome = 71;    // also keypad 7
inline constexpr ScanCode kUp = 72;      // also keypad 8
inline constexpr ScanCode kPageUp = 73;  // also keypad 9
inline constexpr ScanCode kKeypadMinus = 74;
inline constexpr ScanCode kLeft = 75;     // also keypad 4
inline constexpr ScanCode kKeypad5 = 76;
inline constexpr ScanCode kRight = 77;    // also keypad 6
inline constexpr ScanCode kKeypadPlus = 78;
inline constexpr ScanCode kEnd = 79;       // also keypad 1
inline constexpr ScanCode kDown = 80;      // also keypad 2
inline constexpr ScanCode kPageDown = 81;  // also keypad 3
inline constexpr ScanCode kInsert = 82;    // also keypad 0
inline constexpr ScanCode kDelete = 83;    // also the keypad's decimal point
inline constexpr ScanCode kNonUsBackslash = 86;  // the 102-key keyboard's key left of Z
inline constexpr ScanCode kF11 = 87;
inline constexpr ScanCode kF12 = 88;
// The 104-key keyboard's additions, all with the prefix.
inline constexpr ScanCode kLeftGui = 91;
inline constexpr ScanCode kRightGui = 92;
inline constexpr ScanCode kApplication = 93;

// The keypad's keys by digit: 0 Ins, 1 End, 2 down, 3 PgDn, 4 left, 5, 6
// right, 7 Home, 8 up, 9 PgUp. They send these make codes whatever Num Lock says.
inline constexpr ScanCode kKeypadDigit[10] = {kInsert, kEnd, kDown, kPageDown, kLeft,
                                              kKeypad5, kRight, kHome, kUp, kPageUp};

// The release of a key is its make code plus this.
inline constexpr std::uint8_t kBreakBit = 0x80;
// Sent before the keys of the separate cursor block and right Ctrl/Alt.
inline constexpr std::uint8_t kExtendedPrefix = 0xE0;

// The main block's keys by the ASCII character they type, US layout; shifted
// symbols give the key they are on; 0 for any other character.
constexpr ScanCode MakeOfAscii(char32_t c) {
  constexpr std::string_view kRows[4] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  constexpr std::string_view kShiftedRows[4] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                                "|ZXCVBNM<>?"};
  constexpr int kFirstMake[4] = {kDigit1, 16, 30, kBackslash};
  if (c == U' ') return kSpace;
  if (c > 0x7F) return kNone;
  for (int row = 0; row < 4; ++row) {
    for (const std::string_view keys : {kRows[row], kShiftedRows[row]}) {
      const auto at = keys.find(static_cast<char>(c));
      if (at != std::string_view::npos) return static_cast<ScanCode>(kFirstMake[row] + static_cast<int>(at));
    }
  }
  return kNone;
}
}  // namespace scan

}  // namespace astrion
