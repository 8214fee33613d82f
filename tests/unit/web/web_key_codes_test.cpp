// The page's KeyboardEvent.code values as the PC keyboard's scan codes, and
// the text a key types as its CP437 keystroke.
#include "platform/web/web_key_codes.h"

#include <gtest/gtest.h>

namespace astrion {
namespace {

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
      {"KeyJ", scan::kJ, false, scan::kJ, 0},
      {"KeyN", scan::kN, false, scan::kN, 0},
      {"Digit1", scan::kDigit1, false, scan::kDigit1, 0},
      {"BracketLeft", 26, false, 26, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    const auto key = web_keys::KeyOfCode(c.code);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->make, c.make);
    EXPECT_EQ(key->extended, c.extended);
    EXPECT_EQ(key->keystrokeScan, c.keystrokeScan);
    EXPECT_EQ(key->character, c.character);
  }
  EXPECT_FALSE(web_keys::KeyOfCode("Unidentified").has_value());
  EXPECT_FALSE(web_keys::KeyOfCode("").has_value());
}

TEST(WebKeyCodes, EveryCodeOnceAndEveryKeyOfItsOwn) {
  for (std::size_t i = 0; i < web_keys::kCodeKeys.size(); ++i) {
    for (std::size_t k = i + 1; k < web_keys::kCodeKeys.size(); ++k) {
      const PcKey& a = web_keys::kCodeKeys[i].key;
      const PcKey& b = web_keys::kCodeKeys[k].key;
      EXPECT_NE(web_keys::kCodeKeys[i].code, web_keys::kCodeKeys[k].code);
      // Only the stand-ins share their make code with another key.
      const bool sameKey = a.make == b.make && a.extended == b.extended;
      if (sameKey) {
        EXPECT_TRUE(a.make == scan::kCtrl || a.make == scan::kAlt)
            << web_keys::kCodeKeys[i].code << " and " << web_keys::kCodeKeys[k].code;
      }
    }
  }
}

TEST(WebKeyCodes, TextBecomesTheKeystrokesCharacterInCodePage437) {
  const PcKey bracket = *web_keys::KeyOfCode("BracketLeft");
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
    SCOPED_TRACE(static_cast<unsigned>(c.text));
    const PcKey typed = web_keys::WithText(bracket, c.text);
    EXPECT_EQ(typed.character, c.character);
    EXPECT_EQ(typed.make, bracket.make);
  }
  // Enter keeps the character the line input ends on, whatever the page says.
  EXPECT_EQ(web_keys::WithText(*web_keys::KeyOfCode("Enter"), U'\r').character, kEnterCharacter);
}

}  // namespace
}  // namespace astrion
