// The keys of a page's KeyboardEvent.code (the key's place on the keyboard,
// whatever the layout) as the PC keyboard sends them: scan code set 1, with
// the 0xE0 prefix for the separate cursor block, right Ctrl and right Alt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "platform/terminal/key_table.h"

namespace astrion::web_keys {

struct CodeKey {
  std::string_view code;
  PcKey key;
};

constexpr PcKey Main(std::uint8_t make) { return key_table::Plain(make); }
constexpr PcKey Extended(std::uint8_t make) { return key_table::Extended(make); }

// Enter and Tab stand in for Ctrl and Alt, as in every front end; the keypad's
// Enter does the same.
inline constexpr std::array kCodeKeys = {
    CodeKey{"Escape", key_table::kEscKey},
    CodeKey{"Digit1", Main(2)}, CodeKey{"Digit2", Main(3)}, CodeKey{"Digit3", Main(4)},
    CodeKey{"Digit4", Main(5)}, CodeKey{"Digit5", Main(6)}, CodeKey{"Digit6", Main(7)},
    CodeKey{"Digit7", Main(8)}, CodeKey{"Digit8", Main(9)}, CodeKey{"Digit9", Main(10)},
    CodeKey{"Digit0", Main(11)}, CodeKey{"Minus", Main(12)}, CodeKey{"Equal", Main(13)},
    CodeKey{"Backspace", key_table::kBackspaceKey}, CodeKey{"Tab", key_table::kTabKey},
    CodeKey{"KeyQ", Main(16)}, CodeKey{"KeyW", Main(17)}, CodeKey{"KeyE", Main(18)},
    CodeKey{"KeyR", Main(19)}, CodeKey{"KeyT", Main(20)}, CodeKey{"KeyY", Main(21)},
    CodeKey{"KeyU", Main(22)}, CodeKey{"KeyI", Main(23)}, CodeKey{"KeyO", Main(24)},
    CodeKey{"KeyP", Main(25)}, CodeKey{"BracketLeft", Main(26)}, CodeKey{"BracketRight", Main(27)},
    CodeKey{"Enter", key_table::kEnterKey}, CodeKey{"ControlLeft", Main(scan::kCtrl)},
    CodeKey{"KeyA", Main(30)}, CodeKey{"KeyS", Main(31)}, CodeKey{"KeyD", Main(32)},
    CodeKey{"KeyF", Main(33)}, CodeKey{"KeyG", Main(34)}, CodeKey{"KeyH", Main(35)},
    CodeKey{"KeyJ", Main(36)}, CodeKey{"KeyK", Main(37)}, CodeKey{"KeyL", Main(38)},
    CodeKey{"Semicolon", Main(39)}, CodeKey{"Quote", Main(40)}, CodeKey{"Backquote", Main(41)},
    CodeKey{"ShiftLeft", Main(key_table::kLeftShift)}, CodeKey{"Backslash", Main(43)},
    CodeKey{"KeyZ", Main(44)}, CodeKey{"KeyX", Main(45)}, CodeKey{"KeyC", Main(46)},
    CodeKey{"KeyV", Main(47)}, CodeKey{"KeyB", Main(48)}, CodeKey{"KeyN", Main(49)},
    CodeKey{"KeyM", Main(50)}, CodeKey{"Comma", Main(51)}, CodeKey{"Period", Main(52)},
    CodeKey{"Slash", Main(53)}, CodeKey{"ShiftRight", Main(key_table::kRightShift)},
    CodeKey{"NumpadMultiply", Main(55)}, CodeKey{"AltLeft", Main(scan::kAlt)},
    CodeKey{"Space", Main(scan::kSpace)}, CodeKey{"CapsLock", Main(58)},
    CodeKey{"F1", Main(scan::kF1)}, CodeKey{"F2", Main(scan::kF2)}, CodeKey{"F3", Main(scan::kF3)},
    CodeKey{"F4", Main(scan::kF4)}, CodeKey{"F5", Main(scan::kF5)}, CodeKey{"F6", Main(scan::kF6)},
    CodeKey{"F7", Main(scan::kF7)}, CodeKey{"F8", Main(key_table::kF8)}, CodeKey{"F9", Main(key_table::kF9)},
    CodeKey{"F10", Main(key_table::kF10)}, CodeKey{"NumLock", Main(69)}, CodeKey{"ScrollLock", Main(70)},
    CodeKey{"Numpad7", Main(71)}, CodeKey{"Numpad8", Main(72)}, CodeKey{"Numpad9", Main(73)},
    CodeKey{"NumpadSubtract", Main(74)}, CodeKey{"Numpad4", Main(75)}, CodeKey{"Numpad5", Main(76)},
    CodeKey{"Numpad6", Main(77)}, CodeKey{"NumpadAdd", Main(78)}, CodeKey{"Numpad1", Main(79)},
    CodeKey{"Numpad2", Main(80)}, CodeKey{"Numpad3", Main(81)}, CodeKey{"Numpad0", Main(82)},
    CodeKey{"NumpadDecimal", Main(83)}, CodeKey{"IntlBackslash", Main(86)},
    CodeKey{"F11", Main(key_table::kF11)}, CodeKey{"F12", Main(key_table::kF12)},
    CodeKey{"NumpadEnter", key_table::kEnterKey}, CodeKey{"ControlRight", Extended(scan::kCtrl)},
    CodeKey{"NumpadDivide", Extended(53)}, CodeKey{"AltRight", Extended(scan::kAlt)},
    CodeKey{"Home", Extended(key_table::kHome)}, CodeKey{"ArrowUp", Extended(scan::kUp)},
    CodeKey{"PageUp", Extended(scan::kPageUp)}, CodeKey{"ArrowLeft", Extended(scan::kLeft)},
    CodeKey{"ArrowRight", Extended(scan::kRight)}, CodeKey{"End", Extended(scan::kEnd)},
    CodeKey{"ArrowDown", Extended(scan::kDown)}, CodeKey{"PageDown", Extended(scan::kPageDown)},
    CodeKey{"Insert", Extended(scan::kInsert)}, CodeKey{"Delete", Extended(key_table::kDelete)},
};

constexpr std::optional<PcKey> KeyOfCode(std::string_view code) {
  for (const CodeKey& entry : kCodeKeys) {
    if (entry.code == code) return entry.key;
  }
  return std::nullopt;
}

// The keystroke a key makes: the BIOS scan code with the CP437 byte of the
// text the page reported for it (`text` 0: none). Text that code page 437
// lacks, and control characters, type nothing; Enter and Backspace keep the
// characters the line input acts on.
constexpr PcKey WithText(PcKey key, char32_t text) {
  if (key.character != 0) return key;
  if (text == 0) return key;
  const auto byte = Cp437FromUnicode(text);
  if (!byte) return key;
  key.character = *byte;
  return key;
}

}  // namespace astrion::web_keys
