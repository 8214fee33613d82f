#include <gtest/gtest.h>

#include <vector>

#include "platform/window/window_keys.h"
#include "platform/window/window_layout.h"

namespace astrion::window {
namespace {

struct Recorder final : InputSink {
  void PortByte(std::uint8_t byte) override { bytes.push_back(byte); }
  void Key(Keystroke keystroke) override { keystrokes.push_back(keystroke); }
  std::vector<std::uint8_t> bytes;
  std::vector<Keystroke> keystrokes;
};

using Bytes = std::vector<std::uint8_t>;

TEST(WindowKeys, PressAndReleaseSendTheMakeAndBreakCodesOfSetOne) {
  struct Case {
    SDL_Scancode code;
    Bytes press;
    Bytes release;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
      {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {SDL_SCANCODE_LALT, {0x38}, {0xB8}},
      {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
      {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
      {SDL_SCANCODE_KP_8, {0x48}, {0xC8}},  // the keypad's up: no prefix
      {SDL_SCANCODE_F1, {0x3B}, {0xBB}},
      {SDL_SCANCODE_F7, {0x41}, {0xC1}},
      {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
      {SDL_SCANCODE_Y, {0x15}, {0x95}},  // the key's place, whatever the layout says
      {SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0xD6}},
      // Enter stands in for Ctrl and Tab for Alt.
      {SDL_SCANCODE_RETURN, {0x1D}, {0x9D}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {SDL_SCANCODE_TAB, {0x38}, {0xB8}},
  };
  for (const Case& c : cases) {
    WindowKeys keys;
    Recorder down;
    Recorder up;
    keys.KeyEvent(c.code, true, false, down);
    keys.KeyEvent(c.code, false, false, up);
    EXPECT_EQ(down.bytes, c.press) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(up.bytes, c.release) << SDL_GetScancodeName(c.code);
  }
}

TEST(WindowKeys, ARepeatIsTheMakeCodeAgainAndF11IsTheWindowsOwn) {
  WindowKeys keys;
  Recorder sink;
  keys.KeyEvent(SDL_SCANCODE_RIGHT, true, false, sink);
  keys.KeyEvent(SDL_SCANCODE_RIGHT, true, true, sink);
  keys.KeyEvent(SDL_SCANCODE_RIGHT, true, true, sink);
  keys.KeyEvent(SDL_SCANCODE_RIGHT, false, false, sink);
  EXPECT_EQ(sink.bytes, (Bytes{0xE0, 0x4D, 0xE0, 0x4D, 0xE0, 0x4D, 0xE0, 0xCD}));

  Recorder f11;
  EXPECT_TRUE(keys.KeyEvent(SDL_SCANCODE_F11, true, false, f11).toggleFullscreen);
  EXPECT_FALSE(keys.KeyEvent(SDL_SCANCODE_F11, true, true, f11).toggleFullscreen);
  EXPECT_FALSE(keys.KeyEvent(SDL_SCANCODE_F11, false, false, f11).toggleFullscreen);
  EXPECT_TRUE(f11.bytes.empty());
  EXPECT_TRUE(f11.keystrokes.empty());
}

TEST(WindowKeys, TypedTextBecomesCodePage437KeystrokesOfTheKeyThatTypedIt) {
  WindowKeys keys;
  Recorder sink;
  keys.KeyEvent(SDL_SCANCODE_J, true, false, sink);
  keys.TextEvent("J", sink);
  keys.KeyEvent(SDL_SCANCODE_LEFTBRACKET, true, false, sink);
  keys.TextEvent("\xC3\xBC", sink);  // ü, typed where a German keyboard has it
  keys.TextEvent("\xE2\x82\xAC\x01\xC3", sink);  // €, a control byte and a broken sequence: none
  keys.TextEvent("\xC3\x9F", sink);  // ß
  keys.KeyEvent(SDL_SCANCODE_BACKSPACE, true, false, sink);
  keys.KeyEvent(SDL_SCANCODE_RETURN, true, false, sink);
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
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_CAPSLOCK, true, false, sink).lockToggled, 0x40);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_CAPSLOCK, true, true, sink).lockToggled, 0);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_CAPSLOCK, false, false, sink).lockToggled, 0);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_NUMLOCKCLEAR, true, false, sink).lockToggled, 0x20);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_SCROLLLOCK, true, false, sink).lockToggled, 0x10);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_INSERT, true, false, sink).lockToggled, 0x80);
  EXPECT_EQ(keys.KeyEvent(SDL_SCANCODE_A, true, false, sink).lockToggled, 0);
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
