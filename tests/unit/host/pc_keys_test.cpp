// What a PC key's press delivers, in every front end alike.
#include "platform/host/pc_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/input_sink.h"

namespace astrion {
namespace {

using pc_keys::Extended;
using pc_keys::KeyPress;
using pc_keys::Plain;
using pc_keys::PressOf;

// PressOf splits a key into what the port sees and the keystroke that is typed. For Enter the two
// differ: the port gets the left Ctrl, while the keystroke keeps Enter's scan code and a fixed
// character, even when the host passed 0 or 'x'.
TEST(KeyboardKeys, EnterAndTabStandInForCtrlAndAltAndTypeTheLineInputsCharacters) {
  const struct {
    KeyboardKey key;
    std::uint8_t character;
    KeyPress press;
  } kCases[] = {
      // Both Enter keys are the left Ctrl at the port, whatever the host typed.
      {Plain(scan::kEnter), 0, {Plain(scan::kCtrl), {scan::kEnter, kEnterCharacter}}},
      {Extended(scan::kEnter), 'x', {Plain(scan::kCtrl), {scan::kEnter, kEnterCharacter}}},
      {Plain(scan::kTab), '\t', {Plain(scan::kAlt), {scan::kTab, 0}}},
      {Plain(scan::kBackspace), 0, {Plain(scan::kBackspace), {scan::kBackspace, kBackspaceCharacter}}},
      // The real modifiers and every other key are themselves.
      {Plain(scan::kCtrl), 0, {Plain(scan::kCtrl), {scan::kCtrl, 0}}},
      {Extended(scan::kAlt), 0, {Extended(scan::kAlt), {scan::kAlt, 0}}},
      {Extended(scan::kRight), 0, {Extended(scan::kRight), {scan::kRight, 0}}},
      {Plain(scan::kJ), 'j', {Plain(scan::kJ), {scan::kJ, 'j'}}},
  };
  for (const auto& c : kCases) {
    // Both Enter rows have the same make code, so the suffix is what tells them apart in a
    // failure.
    SCOPED_TRACE(std::to_string(c.key.make) + (c.key.extended ? " extended" : ""));
    EXPECT_EQ(PressOf(c.key, c.character), c.press);
  }
}

TEST(KeyboardKeys, DeliveryTypesOnEveryEventButTheReleaseAndSkipsTheUnknownKey) {
  // Port events and keystrokes go into one list, so the comparison also checks that each key event
  // comes before its character.
  struct Recorder final : InputSink {
    void KeyEvent(KeyAction action, KeyboardKey key, Microseconds) override {
      // Logged as a number, so the expected strings depend on the enum's order: tap 0, press 1,
      // repeat 2, release 3.
      events.push_back(std::to_string(static_cast<int>(action)) + ":" + std::to_string(key.make));
    }
    void Key(Keystroke keystroke) override { events.push_back(std::string("key ") + static_cast<char>(keystroke.character)); }
    std::vector<std::string> events;
  } sink;
  const KeyPress j = PressOf(Plain(scan::kJ), 'j');
  for (const KeyAction action : {KeyAction::kTap, KeyAction::kPress, KeyAction::kRepeat, KeyAction::kRelease}) {
    // The first three actions each log a pair such as 0:36 and key j; the release logs 3:36 alone.
    sink.Deliver(action, j, Microseconds{0});
  }
  // No port event is logged for kNone, yet its character is still typed, which adds just key x.
  sink.Deliver(KeyAction::kTap, PressOf(Plain(scan::kNone), 'x'), Microseconds{0});  // a key the PC lacks
  EXPECT_EQ(sink.events, (std::vector<std::string>{"0:36", "key j", "1:36", "key j", "2:36", "key j", "3:36", "key x"}));
}

}  // namespace
}  // namespace astrion
