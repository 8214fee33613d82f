// The page's KeyboardEvent.code values as the PC keyboard's keys, and the
// text a key types as its CP437 keystroke.
#include "platform/web/web_key_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace astrion {
namespace {

// The port's key and the keystroke have columns of their own because they can differ: Enter is
// Ctrl at the port but keeps its own scan code in the keystroke. The extended flag belongs to the
// port alone, so ArrowRight and Numpad6 differ there and give the same keystroke.
TEST(WebKeyCodes, KeysByTheirPlaceOnTheKeyboard) {
  const struct {
    const char* code;
    std::uint8_t make;
    bool extended;
    std::uint8_t keystrokeScan;
    std::uint8_t character;
  } kCases[] = {
      {"ControlLeft", scan::kCtrl, false, scan::kCtrl, 0},
      {"ControlRight", scan::kCtrl, true, scan::kCtrl, 0},
      {"AltLeft", scan::kAlt, false, scan::kAlt, 0},
      {"AltRight", scan::kAlt, true, scan::kAlt, 0},
      // Enter and Tab stand in for Ctrl and Alt at the port; Enter still
      // types its character for the line input.
      {"Enter", scan::kCtrl, false, scan::kEnter, kEnterCharacter},
      {"NumpadEnter", scan::kCtrl, false, scan::kEnter, kEnterCharacter},
      {"Tab", scan::kAlt, false, scan::kTab, 0},
      {"Backspace", scan::kBackspace, false, scan::kBackspace, kBackspaceCharacter},
      {"Escape", scan::kEsc, false, scan::kEsc, 0},
      {"ArrowRight", scan::kRight, true, scan::kRight, 0},
      {"Numpad6", scan::kRight, false, scan::kRight, 0},
      {"PageUp", scan::kPageUp, true, scan::kPageUp, 0},
      {"Numpad9", scan::kPageUp, false, scan::kPageUp, 0},
      {"F1", scan::kF1, false, scan::kF1, 0},
      {"F7", scan::kF7, false, scan::kF7, 0},
      {"Space", scan::kSpace, false, scan::kSpace, 0},
      {"KeyA", 30, false, 30, 0},
      {"KeyJ", scan::kJ, false, scan::kJ, 0},
      {"KeyN", scan::kN, false, scan::kN, 0},
      {"KeyZ", 44, false, 44, 0},
      {"Digit1", scan::kDigit1, false, scan::kDigit1, 0},
      {"Digit0", 11, false, 11, 0},
      {"BracketLeft", 26, false, 26, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    const auto key = web_keys::KeyOfCode(c.code);
    // Ends the test at an unknown code, before the empty optional would be dereferenced.
    ASSERT_TRUE(key.has_value());
    // With 0 for the text, the character can only come from the key itself: Enter and Backspace
    // have one, KeyA gives 0.
    const pc_keys::KeyPress press = web_keys::PressWithText(*key, 0);
    EXPECT_EQ(press.port, (KeyboardKey{c.make, c.extended}));
    EXPECT_EQ(press.keystroke, (Keystroke{c.keystrokeScan, c.character}));
  }
  // Near misses of the letter and digit names: no last character, a small letter, one letter too
  // many, and the colon, which follows 9 in ASCII and so tests the upper end of the digits' range.
  for (const char* unknown : {"Unidentified", "", "Key", "Keya", "KeyAB", "Digit", "Digit:"}) {
    EXPECT_FALSE(web_keys::KeyOfCode(unknown).has_value()) << unknown;
  }
}

// Letters and digits are looked up by name and added to the table's entries, so a table entry for
// one of them would show as a repeated code.
TEST(WebKeyCodes, EveryCodeOnceAndEveryKeyOfItsOwn) {
  std::vector<web_keys::CodeKey> all(web_keys::kCodeKeys.begin(), web_keys::kCodeKeys.end());
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string("Key") + c);
  for (char c = '0'; c <= '9'; ++c) names.push_back(std::string("Digit") + c);
  for (const std::string& name : names) all.push_back({name, *web_keys::KeyOfCode(name)});
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_NE(all[i].key.make, scan::kNone) << all[i].code;
    // Starting at i + 1 compares each pair once and no entry with itself.
    for (std::size_t k = i + 1; k < all.size(); ++k) {
      EXPECT_NE(all[i].code, all[k].code);
      // Whole keys are compared, so two codes may share a make code as long as the extended flag
      // tells them apart.
      EXPECT_NE(all[i].key, all[k].key) << all[i].code << " and " << all[k].code;
    }
  }
}

// The key stays the same while the text varies, so a change of character can only come from the
// text.
TEST(WebKeyCodes, TextBecomesTheKeystrokesCharacterInCodePage437) {
  const KeyboardKey bracket = *web_keys::KeyOfCode("BracketLeft");
  const struct {
    char32_t text;
    std::uint8_t character;
  } kCases[] = {
      {U'ü', 0x81}, {U'Ü', 0x9A}, {U'ß', 0xE1}, {U'[', '['}, {U'@', '@'},
      {U'€', 0},     // not in the code page: types nothing
      {U'\x1B', 0},  // a control character types nothing
      {0, 0},
  };
  for (const auto& c : kCases) {
    // Shows the code point as a number: ü appears as 252.
    SCOPED_TRACE(static_cast<unsigned>(c.text));
    const pc_keys::KeyPress typed = web_keys::PressWithText(bracket, c.text);
    EXPECT_EQ(typed.keystroke.character, c.character);
    // The text has no say in the port's key: € leaves the character 0, yet the port still gets the
    // bracket key.
    EXPECT_EQ(typed.port, bracket);
  }
  // Enter keeps the character the line input ends on, whatever the page says.
  EXPECT_EQ(web_keys::PressWithText(*web_keys::KeyOfCode("Enter"), U'x').keystroke.character, kEnterCharacter);
}

}  // namespace
}  // namespace astrion
