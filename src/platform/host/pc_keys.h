// The PC keyboard as every front end speaks it: a key by its make code and
// prefix, and what pressing it delivers to the keyboard port and the BIOS
// buffer. Each front end maps its own key names onto these keys; the rule
// for Enter and Tab lives here, so that it is the same in all of them.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"
#include "platform/scan_codes.h"

namespace astrion {

// A key as the PC keyboard sends it: its make code (scan code set 1), and
// whether the 0xE0 prefix goes before its bytes (the separate cursor block,
// right Ctrl and Alt, the keypad's Enter and divide).
struct KeyboardKey {
  ScanCode make = scan::kNone;
  bool extended = false;
  friend constexpr bool operator==(const KeyboardKey&, const KeyboardKey&) = default;
};

namespace pc_keys {

constexpr KeyboardKey Plain(ScanCode make) { return KeyboardKey{make, false}; }
constexpr KeyboardKey Extended(ScanCode make) { return KeyboardKey{make, true}; }

// What pressing a key delivers: the key the port reports, and the keystroke
// for the BIOS buffer (character 0 puts nothing into it).
struct KeyPress {
  KeyboardKey port;
  Keystroke keystroke;
  friend constexpr bool operator==(const KeyPress&, const KeyPress&) = default;
};

// What pressing `key` delivers when the host says it types `character`
// (CP437; 0 for none). Enter stands in for Ctrl and Tab for Alt at the port,
// in every front end: most terminals never report Ctrl or Alt pressed alone,
// and a player should find the same keys in the window and the page. Both
// Enter keys stand in for the left Ctrl, so that the stand-in sends the
// same bytes whichever is pressed. Enter and Backspace type the characters
// the line input acts on, whatever the host's text says; Tab types none.
constexpr KeyPress PressOf(KeyboardKey key, std::uint8_t character = 0) {
  const Keystroke typed{key.make, character};
  switch (key.make) {
    case scan::kEnter: return KeyPress{Plain(scan::kCtrl), Keystroke{scan::kEnter, kEnterCharacter}};
    case scan::kTab: return KeyPress{Plain(scan::kAlt), Keystroke{scan::kTab, 0}};
    case scan::kBackspace: return KeyPress{key, Keystroke{scan::kBackspace, kBackspaceCharacter}};
    default: return KeyPress{key, typed};
  }
}

}  // namespace pc_keys
}  // namespace astrion
