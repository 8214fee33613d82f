#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/window_keys.h"
#include "platform/window/window_layout.h"

namespace astrion::window {
namespace {

// What the keyboard port is told, as "+" press, "*" repeat, "-" release, then
// "e" for an extended key and the make code.
struct Recorder final : InputSink {
  void KeyEvent(KeyAction action, KeyboardKey key, Microseconds) override {
    const char kinds[] = {'t', '+', '*', '-'};
    events.push_back(std::string(1, kinds[static_cast<int>(action)]) + (key.extended ? "e" : "") +
                     std::to_string(key.make));
  }
  void Key(Keystroke keystroke) override { keystrokes.push_back(keystroke); }
  void HeldKeysLost() override { events.push_back("lost"); }
  std::vector<std::string> events;
  std::vector<Keystroke> keystrokes;
};

using Events = std::vector<std::string>;
constexpr Microseconds kAt{1000};

TEST(WindowKeys, PressAndReleaseAreThoseOfThePcKeyboardsKeyInItsPlace) {
  struct Case {
    SDL_Scancode code;
    const char* key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, "1"},
      {SDL_SCANCODE_LCTRL, "29"},
      {SDL_SCANCODE_RCTRL, "e29"},
      {SDL_SCANCODE_LALT, "56"},
      {SDL_SCANCODE_RALT, "e56"},
      {SDL_SCANCODE_UP, "e72"},
      {SDL_SCANCODE_PAGEDOWN, "e81"},
      {SDL_SCANCODE_KP_8, "72"},  // the keypad's up: no prefix
      {SDL_SCANCODE_F1, "59"},
      {SDL_SCANCODE_F7, "65"},
      {SDL_SCANCODE_SPACE, "57"},
      {SDL_SCANCODE_Y, "21"},  // the key's place, whatever the layout says
      {SDL_SCANCODE_NONUSBACKSLASH, "86"},
      // Enter stands in for Ctrl and Tab for Alt.
      {SDL_SCANCODE_RETURN, "29"},
      {SDL_SCANCODE_KP_ENTER, "29"},
      {SDL_SCANCODE_TAB, "56"},
  };
  for (const Case& c : cases) {
    WindowKeys keys;
    Recorder sink;
    keys.KeyEvent(c.code, true, false, kAt, sink);
    keys.KeyEvent(c.code, false, false, kAt, sink);
    EXPECT_EQ(sink.events, (Events{std::string("+") + c.key, std::string("-") + c.key})) << SDL_GetScancodeName(c.code);
  }
  // Keys the PC has no code for tell the port nothing.
  Recorder none;
  WindowKeys keys;
  keys.KeyEvent(SDL_SCANCODE_VOLUMEUP, true, false, kAt, none);
  EXPECT_TRUE(none.events.empty());
}

TEST(WindowKeys, ARepeatIsTypematicAndF11IsTheWindowsOwn) {
  WindowKeys keys;
  Recorder sink;
  keys.KeyEvent(SDL_SCANCODE_RIGHT, true, false, kAt, sink);
  keys.KeyEvent(SDL_SCANCODE_RIGHT, true, true, kAt, sink);
  keys.KeyEvent(SDL_SCANCODE_RIGHT, true, true, kAt, sink);
  keys.KeyEvent(SDL_SCANCODE_RIGHT, false, false, kAt, sink);
  EXPECT_EQ(sink.events, (Events{"+e77", "*e77", "*e77", "-e77"}));

  Recorder f11;
  EXPECT_TRUE(keys.KeyEvent(SDL_SCANCODE_F11, true, false, kAt, f11).toggleFullscreen);
  EXPECT_FALSE(keys.KeyEvent(SDL_SCANCODE_F11, true, true, kAt, f11).toggleFullscreen);
  EXPECT_FALSE(keys.KeyEvent(SDL_SCANCODE_F11, false, false, kAt, f11).toggleFullscreen);
  EXPECT_TRUE(f11.events.empty());
  EXPECT_TRUE(f11.keystrokes.empty());
}

// The window's own Ctrl+Z / fg / Enter: a key pressed elsewhere (the shell,
// another window) and released here acts on nothing; a focus loss forgets
// the held keys without acting, and their later key-ups are dropped.
TEST(WindowKeys, OnlyKeysSeenGoingDownActOnTheirRelease) {
  WindowKeys keys;
  Recorder sink;
  keys.KeyEvent(SDL_SCANCODE_RETURN, false, false, kAt, sink);  // pressed before the window had the keys
  keys.KeyEvent(SDL_SCANCODE_RIGHT, true, true, kAt, sink);     // a repeat of an unseen press
  EXPECT_TRUE(sink.events.empty());
  EXPECT_TRUE(sink.keystrokes.empty());

  keys.KeyEvent(SDL_SCANCODE_RETURN, true, false, kAt, sink);
  keys.KeyEvent(SDL_SCANCODE_UP, true, false, kAt, sink);
  keys.FocusLost(sink);
  keys.KeyEvent(SDL_SCANCODE_RETURN, false, false, kAt, sink);
  keys.KeyEvent(SDL_SCANCODE_UP, false, false, kAt, sink);
  // Enter stands in for Ctrl (29); neither goes up for the game.
  EXPECT_EQ(sink.events, (Events{"+29", "+e72", "lost"}));

  keys.KeyEvent(SDL_SCANCODE_RETURN, true, false, kAt, sink);
  keys.KeyEvent(SDL_SCANCODE_RETURN, false, false, kAt, sink);
  EXPECT_EQ(sink.events.back(), "-29") << "a press seen again is released as usual";
}

TEST(WindowKeys, TypedTextBecomesCodePage437KeystrokesOfTheKeyThatTypedIt) {
  WindowKeys keys;
  Recorder sink;
  keys.KeyEvent(SDL_SCANCODE_J, true, false, kAt, sink);
  keys.TextEvent("J", sink);
  keys.KeyEvent(SDL_SCANCODE_LEFTBRACKET, true, false, kAt, sink);
  keys.TextEvent("\xC3\xBC", sink);  // ü, typed where a German keyboard has it
  keys.TextEvent("\xE2\x82\xAC\x01\xC3", sink);  // €, a control byte and a broken sequence: none
  keys.TextEvent("\xC3\x9F", sink);  // ß
  keys.KeyEvent(SDL_SCANCODE_BACKSPACE, true, false, kAt, sink);
  keys.KeyEvent(SDL_SCANCODE_RETURN, true, false, kAt, sink);
  ASSERT_EQ(sink.keystrokes.size(), 5u);
  EXPECT_EQ(sink.keystrokes[0].character, 'J');
  EXPECT_EQ(sink.keystrokes[0].scanCode, 0x24);
  EXPECT_EQ(sink.keystrokes[1].character, 0x81);
  EXPECT_EQ(sink.keystrokes[1].scanCode, 0x1A);
  EXPECT_EQ(sink.keystrokes[2].character, 0xE1);
  EXPECT_EQ(sink.keystrokes[3].character, kBackspaceCharacter);
  EXPECT_EQ(sink.keystrokes[4].character, kEnterCharacter);
  EXPECT_EQ(sink.keystrokes[4].scanCode, 0x1C);
}

TEST(WindowKeys, LockKeysSwitchTheirBitOnThePressOnly) {
  EXPECT_EQ(LockBitsOf(static_cast<SDL_Keymod>(KMOD_CAPS | KMOD_NUM | KMOD_SCROLL | KMOD_LSHIFT)), 0x70);
  EXPECT_EQ(LockBitsOf(KMOD_NONE), 0);
  WindowKeys keys;
  Recorder sink;
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_CAPSLOCK, true, false, kAt, sink).lockToggled, 0x40);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_CAPSLOCK, true, true, kAt, sink).lockToggled, 0);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_CAPSLOCK, false, false, kAt, sink).lockToggled, 0);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_NUMLOCKCLEAR, true, false, kAt, sink).lockToggled, 0x20);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_SCROLLLOCK, true, false, kAt, sink).lockToggled, 0x10);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_INSERT, true, false, kAt, sink).lockToggled, 0x80);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_A, true, false, kAt, sink).lockToggled, 0);
}

TEST(WindowLayout, TheLargestWholeScaleThatFitsCentredWithBorders) {
  struct Case {
    int width, height;
    bool aspect;
    WindowLayout layout;
  };
  const Case cases[] = {
      {720, 400, false, {1, 0, 0, 720, 400}},
      {1440, 800, false, {2, 0, 0, 1440, 800}},
      {1439, 800, false, {1, 359, 200, 720, 400}},
      {1920, 1080, false, {2, 240, 140, 1440, 800}},
      {1920, 1080, true, {2, 240, 40, 1440, 1000}},
      {3840, 2160, false, {5, 120, 80, 3600, 2000}},
      {600, 300, false, {1, 0, 0, 720, 400}},  // smaller than the picture: its top-left shows
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayoutFor(c.width, c.height, c.aspect), c.layout) << c.width << "x" << c.height;
  }
  // 9 x 20 cells: rows 0, 4, 8 and 12 of each cell shown twice, every row at least once.
  std::vector<int> shown;
  for (int row = 0; row < kAspectCellHeight; ++row) shown.push_back(RasterRowOf(kAspectCellHeight + row, true));
  EXPECT_EQ(shown, (std::vector<int>{16, 16, 17, 18, 19, 20, 20, 21, 22, 23, 24, 24, 25, 26, 27, 28, 28, 29, 30, 31}));
  EXPECT_EQ(RasterRowOf(37, false), 37);
}

}  // namespace
}  // namespace astrion::window
