#include "platform/terminal/key_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace astrion {
namespace {

constexpr Microseconds kAt{1000};
constexpr KeyboardKey kEnter{29, false};
constexpr KeyboardKey kUp{72, true};

// What reaches the keyboard's queues, as "+" press, "*" repeat, "-" release,
// "t" tap with the make code, "k" for a keystroke, "lost" for held keys
// forgotten.
struct Recorder final : InputSink {
  void KeyEvent(KeyAction action, KeyboardKey key, Microseconds) override {
    const char kinds[] = {'t', '+', '*', '-'};
    events.push_back(std::string(1, kinds[static_cast<int>(action)]) + std::to_string(key.make));
  }
  void Key(Keystroke) override { events.push_back("k"); }
  void HeldKeysLost() override { events.push_back("lost"); }
  std::vector<std::string> events;
};
using Events = std::vector<std::string>;

// A key pressed while the notice held the keys, or before a focus change,
// acts on nothing when it comes up: a focus change forgets the held keys.
TEST(KeyGateTest, OnlyPressesTheGameSawActOnTheirRelease) {
  PressedKeys pressed;
  Recorder queues;
  {
    KeyGate closed(queues, false, pressed);  // the notice shows
    closed.KeyEvent(KeyAction::kPress, kEnter, kAt);
    closed.Key(Keystroke{28, '\r'});
  }
  KeyGate open(queues, true, pressed);
  open.KeyEvent(KeyAction::kRepeat, kEnter, kAt);
  open.Key(Keystroke{28, '\r'});
  open.KeyEvent(KeyAction::kRelease, kEnter, kAt);
  EXPECT_EQ(queues.events, Events{});

  open.KeyEvent(KeyAction::kPress, kUp, kAt);
  open.FocusChanged(kAt);
  open.KeyEvent(KeyAction::kRelease, kUp, kAt);
  open.KeyEvent(KeyAction::kTap, kEnter, kAt);
  open.Key(Keystroke{28, '\r'});
  EXPECT_EQ(queues.events, (Events{"+72", "lost", "t29", "k"}));
}

}  // namespace
}  // namespace astrion
