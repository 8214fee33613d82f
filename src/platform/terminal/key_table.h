// The keys a terminal reports, as the PC keyboard would send them: the make
// code (scan code set 1), whether the 0xE0 prefix goes before it, and the
// character the BIOS would put into the keystroke buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/scan_codes.h"
#include "platform/keyboard.h"

namespace astrion {

struct PcKey {
  std::uint8_t make = 0;
  bool extended = false;
  // The keystroke's scan code and character; character 0 puts nothing into
  // the keystroke buffer.
  std::uint8_t keystrokeScan = 0;
  std::uint8_t character = 0;
};

namespace key_table {

inline constexpr std::uint8_t kLeftShift = 42;
inline constexpr std::uint8_t kRightShift = 54;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kKeypad5 = 76;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kF8 = 66;
inline constexpr std::uint8_t kF9 = 67;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kF11 = 87;
inline constexpr std::uint8_t kF12 = 88;

// Enter stands in for Ctrl and Tab for Alt at the port, in every terminal:
// most terminals never report Ctrl or Alt pressed alone. Enter still types
// its character for the line input.
inline constexpr PcKey kEnterKey{scan::kCtrl, false, scan::kEnter, kEnterCharacter};
inline constexpr PcKey kTabKey{scan::kAlt, false, scan::kTab, 0};
inline constexpr PcKey kEscKey{scan::kEsc, false, scan::kEsc, 0};
inline constexpr PcKey kBackspaceKey{scan::kBackspace, false, scan::kBackspace, kBackspaceCharacter};

constexpr PcKey Extended(std::uint8_t make) { return PcKey{make, true, make, 0}; }
constexpr PcKey Plain(std::uint8_t make) { return PcKey{make, false, make, 0}; }

// Make codes of the main block by ASCII character, US layout; shifted
// symbols give the key they are on.
constexpr std::uint8_t MakeOfAscii(char32_t c) {
  constexpr std::string_view kRows[4] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  constexpr std::string_view kShiftedRows[4] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                                "|ZXCVBNM<>?"};
  constexpr int kFirstMake[4] = {2, 16, 30, 43};
  if (c == U' ') return scan::kSpace;
  if (c > 0x7F) return 0;
  for (int row = 0; row < 4; ++row) {
    for (const std::string_view keys : {kRows[row], kShiftedRows[row]}) {
      const auto at = keys.find(static_cast<char>(c));
      if (at != std::string_view::npos) return static_cast<std::uint8_t>(kFirstMake[row] + static_cast<int>(at));
    }
  }
  return 0;
}

// The German keys of the umlauts and sharp s, by their CP437 byte.
constexpr std::uint8_t MakeOfGermanLetter(std::uint8_t cp437) {
  switch (cp437) {
    case 0x84: case 0x8E: return 40;  // ä Ä
    case 0x94: case 0x99: return 39;  // ö Ö
    case 0x81: case 0x9A: return 26;  // ü Ü
    case 0xE1: return 12;             // ß
    default: return 0;
  }
}

// The key that types a printable character, CP437 byte `cp437`, code point `c`.
constexpr PcKey KeyOfCharacter(char32_t c, std::uint8_t cp437) {
  const std::uint8_t make = c < 0x80 ? MakeOfAscii(c) : MakeOfGermanLetter(cp437);
  return PcKey{make, false, make, cp437};
}

// The keypad's keys by digit: 0 Ins, 1 End, 2 down, 3 PgDn, 4 left, 5, 6
// right, 7 Home, 8 up, 9 PgUp. They send these make codes whatever Num Lock says.
inline constexpr std::uint8_t kKeypadMake[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};

constexpr PcKey KeypadDigit(int digit, bool typesDigit) {
  const std::uint8_t make = kKeypadMake[digit];
  return PcKey{make, false, make, typesDigit ? static_cast<std::uint8_t>('0' + digit) : std::uint8_t{0}};
}

// The keys of `CSI n ~` (xterm, tmux, kitty and the Linux console).
constexpr std::optional<PcKey> KeyOfTildeNumber(std::uint32_t number) {
  switch (number) {
    case 1: case 7: return Extended(kHome);
    case 2: return Extended(scan::kInsert);
    case 3: return Extended(kDelete);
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
    case 19: return Plain(kF8);
    case 20: return Plain(kF9);
    case 21: return Plain(kF10);
    case 23: return Plain(kF11);
    case 24: return Plain(kF12);
    default: return std::nullopt;
  }
}

// The keys of `CSI x` and `ESC O x` by their final letter.
constexpr std::optional<PcKey> KeyOfFinalLetter(char final) {
  switch (final) {
    case 'A': return Extended(scan::kUp);
    case 'B': return Extended(scan::kDown);
    case 'C': return Extended(scan::kRight);
    case 'D': return Extended(scan::kLeft);
    case 'F': return Extended(scan::kEnd);
    case 'H': return Extended(kHome);
    case 'E': return Plain(kKeypad5);
    case 'P': return Plain(scan::kF1);
    case 'Q': return Plain(scan::kF2);
    case 'R': return Plain(scan::kF3);
    case 'S': return Plain(scan::kF4);
    case 'Z': return kTabKey;  // Shift+Tab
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
inline constexpr std::uint8_t kKittyKeypadMake[11] = {75, 77, 72, 80, 73, 81, 71, 79, 82, 83, 76};

constexpr std::optional<PcKey> KeyOfKittyFunctionalCode(std::uint32_t code) {
  if (code >= kitty::kKeypad0 && code < kitty::kKeypad0 + 10) {
    return KeypadDigit(static_cast<int>(code - kitty::kKeypad0), true);
  }
  if (code >= kitty::kKeypadLeft && code <= kitty::kKeypadBegin) {
    return Plain(kKittyKeypadMake[code - kitty::kKeypadLeft]);
  }
  switch (code) {
    case kitty::kKeypadEnter: return kEnterKey;
    case kitty::kLeftShift: return Plain(kLeftShift);
    case kitty::kRightShift: return Plain(kRightShift);
    case kitty::kLeftControl: return Plain(scan::kCtrl);
    case kitty::kRightControl: return Extended(scan::kCtrl);
    case kitty::kLeftAlt: return Plain(scan::kAlt);
    case kitty::kRightAlt: return Extended(scan::kAlt);
    default: return std::nullopt;
  }
}

}  // namespace key_table
}  // namespace astrion
