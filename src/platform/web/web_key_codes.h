// The keys of a page's KeyboardEvent.code (the key's place on the keyboard,
// whatever the layout) as the PC keyboard's keys, and the text a key types
// as its CP437 keystroke.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "platform/host/pc_keys.h"
#include "platform/scan_codes.h"

namespace astrion::web_keys {

// One row of the lookup table. `code` is a view, so it must refer to text that lives as long as
// the table, as the string literals below do.
struct CodeKey {
  std::string_view code;
  // The extended flag is part of the identity, not a detail: "Enter" and "NumpadEnter" share
  // kEnter, and "Slash" and "NumpadDivide" share kSlash, so the make code alone would mix them up.
  KeyboardKey key;
};

using pc_keys::Extended;
using pc_keys::Plain;

// The keys other than the letters ("KeyA".."KeyZ") and digits ("Digit0".."Digit9").
inline constexpr std::array kCodeKeys = {
    CodeKey{"Escape", Plain(scan::kEsc)}, CodeKey{"Minus", Plain(scan::kMinus)},
    CodeKey{"Equal", Plain(scan::kEquals)}, CodeKey{"Backspace", Plain(scan::kBackspace)},
    CodeKey{"Tab", Plain(scan::kTab)}, CodeKey{"BracketLeft", Plain(scan::kLeftBracket)},
    CodeKey{"BracketRight", Plain(scan::kRightBracket)}, CodeKey{"Enter", Plain(scan::kEnter)},
    CodeKey{"ControlLeft", Plain(scan::kCtrl)}, CodeKey{"Semicolon", Plain(scan::kSemicolon)},
    CodeKey{"Quote", Plain(scan::kApostrophe)}, CodeKey{"Backquote", Plain(scan::kGrave)},
    CodeKey{"ShiftLeft", Plain(scan::kLeftShift)}, CodeKey{"Backslash", Plain(scan::kBackslash)},
    CodeKey{"Comma", Plain(scan::kComma)}, CodeKey{"Period", Plain(scan::kPeriod)},
    CodeKey{"Slash", Plain(scan::kSlash)}, CodeKey{"ShiftRight", Plain(scan::kRightShift)},
    CodeKey{"NumpadMultiply", Plain(scan::kKeypadMultiply)}, CodeKey{"AltLeft", Plain(scan::kAlt)},
    CodeKey{"Space", Plain(scan::kSpace)}, CodeKey{"CapsLock", Plain(scan::kCapsLock)},
    CodeKey{"F1", Plain(scan::kF1)}, CodeKey{"F2", Plain(scan::kF2)}, CodeKey{"F3", Plain(scan::kF3)},
    CodeKey{"F4", Plain(scan::kF4)}, CodeKey{"F5", Plain(scan::kF5)}, CodeKey{"F6", Plain(scan::kF6)},
    CodeKey{"F7", Plain(scan::kF7)}, CodeKey{"F8", Plain(scan::kF8)}, CodeKey{"F9", Plain(scan::kF9)},
    CodeKey{"F10", Plain(scan::kF10)}, CodeKey{"F11", Plain(scan::kF11)}, CodeKey{"F12", Plain(scan::kF12)},
    CodeKey{"NumLock", Plain(scan::kNumLock)}, CodeKey{"ScrollLock", Plain(scan::kScrollLock)},
    CodeKey{"Numpad7", Plain(scan::kKeypadDigit[7])}, CodeKey{"Numpad8", Plain(scan::kKeypadDigit[8])},
    CodeKey{"Numpad9", Plain(scan::kKeypadDigit[9])}, CodeKey{"NumpadSubtract", Plain(scan::kKeypadMinus)},
    CodeKey{"Numpad4", Plain(scan::kKeypadDigit[4])}, CodeKey{"Numpad5", Plain(scan::kKeypadDigit[5])},
    CodeKey{"Numpad6", Plain(scan::kKeypadDigit[6])}, CodeKey{"NumpadAdd", Plain(scan::kKeypadPlus)},
    CodeKey{"Numpad1", Plain(scan::kKeypadDigit[1])}, CodeKey{"Numpad2", Plain(scan::kKeypadDigit[2])},
    CodeKey{"Numpad3", Plain(scan::kKeypadDigit[3])}, CodeKey{"Numpad0", Plain(scan::kKeypadDigit[0])},
    CodeKey{"NumpadDecimal", Plain(scan::kDelete)}, CodeKey{"IntlBackslash", Plain(scan::kNonUsBackslash)},
    CodeKey{"NumpadEnter", Extended(scan::kEnter)}, CodeKey{"ControlRight", Extended(scan::kCtrl)},
    CodeKey{"NumpadDivide", Extended(scan::kSlash)}, CodeKey{"AltRight", Extended(scan::kAlt)},
    CodeKey{"Home", Extended(scan::kHome)}, CodeKey{"ArrowUp", Extended(scan::kUp)},
    CodeKey{"PageUp", Extended(scan::kPageUp)}, CodeKey{"ArrowLeft", Extended(scan::kLeft)},
    CodeKey{"ArrowRight", Extended(scan::kRight)}, CodeKey{"End", Extended(scan::kEnd)},
    CodeKey{"ArrowDown", Extended(scan::kDown)}, CodeKey{"PageDown", Extended(scan::kPageDown)},
    CodeKey{"Insert", Extended(scan::kInsert)}, CodeKey{"Delete", Extended(scan::kDelete)},
};

// Letters and digits are worked out from the last character of the code; the rest are looked up in
// kCodeKeys. The two ways cannot collide, since no table entry is "Key" or "Digit" plus one
// character. A code known to neither, such as "MetaLeft", gives nullopt, and WebFrontEnd::Key then
// drops the event.
constexpr std::optional<KeyboardKey> KeyOfCode(std::string_view code) {
  // "KeyQ", "Digit1": the key of that character on the US layout.
  const auto single = [&code](std::string_view prefix, char first, char last) -> std::optional<char> {
    // Exactly one character must follow the prefix: "Digit1" has 5 + 1 and passes, "Numpad1" has 7
    // and falls through to the table. The size test also means back() below is not called on an
    // empty view.
    if (code.size() != prefix.size() + 1 || code.substr(0, prefix.size()) != prefix) return std::nullopt;
    const char c = code.back();
    // Both bounds are included and case counts: "Keya" has the right shape but lies above 'Z'.
    if (c < first || c > last) return std::nullopt;
    return c;
  };
  // The letter names a place, not what is typed. On a French layout the key that types "a" reports
  // "KeyQ" and becomes the PC's Q key; its text arrives separately, through PressWithText.
  if (const auto letter = single("Key", 'A', 'Z')) return Plain(scan::MakeOfAscii(static_cast<char32_t>(*letter)));
  // The test asks whether there is a character, not what its value is, so "Digit0" counts like the
  // others.
  if (const auto digit = single("Digit", '0', '9')) return Plain(scan::MakeOfAscii(static_cast<char32_t>(*digit)));
  // A linear search in which the first match wins, so a second entry with the same code would have
  // no effect.
  for (const CodeKey& entry : kCodeKeys) {
    if (entry.code == code) return entry.key;
  }
  return std::nullopt;
}

// What a key delivers with the text the page reported for it (`text` 0:
// none). Text that code page 437 lacks, and control characters, type
// nothing.
constexpr pc_keys::KeyPress PressWithText(KeyboardKey key, char32_t text) {
  // No text and text without a CP437 byte both end up as 0. The key itself is passed on
  // regardless, so WebFrontEnd::Key still delivers its press and release.
  return pc_keys::PressOf(key, Cp437FromUnicode(text).value_or(0));
}

}  // namespace astrion::web_keys
