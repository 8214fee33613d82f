// Real key presses and releases from the X server (XTEST, as xdotool makes
// them) into the window, read as the game reads them: the keyboard port with
// the key reader's release rule, the keystroke buffer, the lock states.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/scan_codes.h"
#include "window_fixture.h"

namespace astrion::xtest {
namespace {

using namespace std::chrono_literals;

class WindowInput : public WindowFixture {
 protected:
  // Runs xdotool while the game's key reader polls the port: the make codes
  // it reports released, as ReadKeyRelease would.
  std::vector<int> ReleasedWhile(const std::vector<std::string>& xdotool, std::chrono::milliseconds after = 150ms) {
    std::vector<int> released;
    const pid_t child = StartXdotool(xdotool);
    EXPECT_GT(child, 0);
    std::uint8_t last = 0;
    const auto poll = [&] {
      const std::uint8_t byte = host->GetKeyboard().ReadDataPort();
      // The reader's first byte may be a prefix, which reports "no key".
      if (unsigned{byte} >= unsigned{last} + scan::kBreakBit && last != scan::kNone) released.push_back(last);
      last = byte;
    };
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!Finished(child) && std::chrono::steady_clock::now() < giveUp) poll();
    const auto settled = std::chrono::steady_clock::now() + after;
    while (std::chrono::steady_clock::now() < settled) poll();
    return released;
  }
};

TEST_F(WindowInput, KeysActOnReleaseAndCtrlAndAltAloneAreKeys) {
  OpenWindow();
  x.Focus(id);
  const std::vector<int> released = ReleasedWhile(
      {"keydown", "Control_L", "sleep", "0.05", "keyup", "Control_L", "keydown", "Alt_L", "keyup", "Alt_L",
       "key", "Up", "key", "Next", "key", "KP_Left", "key", "F4", "key", "Return", "key", "Tab",
       "key", "space", "key", "Escape"});
  // (xdotool presses Control_L along with Control_R: the right keys' prefixes
  // are shown by the cursor block's here.)
  EXPECT_EQ(released, (std::vector<int>{scan::kCtrl, scan::kAlt, scan::kUp, scan::kPageDown, scan::kLeft,
                                        scan::kF4, scan::kCtrl, scan::kAlt, scan::kSpace, scan::kEsc}));
}

TEST_F(WindowInput, AHeldCursorKeyRepeatsUntilItIsLetGo) {
  OpenWindow();
  x.Focus(id);
  // The X server's own autorepeat: 660 ms, then 25 a second.
  const std::vector<int> released = ReleasedWhile({"keydown", "Right", "sleep", "1.2", "keyup", "Right"}, 400ms);
  ASSERT_GE(released.size(), 6u) << "the held key did not repeat";
  for (int key : released) EXPECT_EQ(key, scan::kRight);
  EXPECT_TRUE(ReleasedWhile({"sleep", "0.3"}, 0ms).empty()) << "the key went on after its release";
  // A held key of the main block is reported once, at its release.
  EXPECT_EQ(ReleasedWhile({"keydown", "Control_L", "sleep", "1.0", "keyup", "Control_L"}, 300ms),
            std::vector<int>{scan::kCtrl});
}

// Alt held while the keyboard goes to another window (a window manager's
// Alt+Tab) and let go there: SDL lets it go up for the window at the focus
// loss, and the game must not set a marker for it. The next key acts.
TEST_F(WindowInput, AKeyLetGoInAnotherWindowActsOnNothing) {
  OpenWindow();
  const std::string other = std::to_string(x.OtherWindow());
  x.Focus(id);
  const std::vector<int> released =
      ReleasedWhile({"keydown", "Alt_L", "sleep", "0.1", "windowfocus", other, "sleep", "0.1", "keyup", "Alt_L",
                     "windowfocus", std::to_string(id), "sleep", "0.1", "key", "Up"});
  EXPECT_EQ(released, std::vector<int>{scan::kUp});
}

TEST_F(WindowInput, TypedTextReachesTheKeystrokeBufferInCodePage437) {
  OpenWindow();
  x.Focus(id);
  const pid_t typing = StartXdotool({"type", "--delay", "30", "Jürgen ß!"});
  ASSERT_GT(typing, 0);
  std::string typed;
  while (typed.size() < 9) typed += static_cast<char>(host->GetKeyboard().TakeKeystroke().character);
  EXPECT_EQ(typed, "J\x81rgen \xE1!");
  while (!Finished(typing)) Settle(10);
  ASSERT_TRUE(Xdotool({"key", "BackSpace", "Return"}));
  EXPECT_EQ(host->GetKeyboard().TakeKeystroke().character, kBackspaceCharacter);
  EXPECT_EQ(host->GetKeyboard().TakeKeystroke().character, kEnterCharacter);
}

TEST_F(WindowInput, TheLockStatesStartAsTheDesktopHasThem) {
  ASSERT_TRUE(Xdotool({"key", "Caps_Lock", "Num_Lock"}));
  ASSERT_EQ(x.LockLights() & 3u, 3u) << "the X server did not lock";
  OpenWindow();
  EXPECT_EQ(host->GetKeyboard().ReadFlags() & 0xF0, 0x60);
  // The BIOS switches a lock's bit when its key is pressed.
  x.Focus(id);
  ASSERT_TRUE(Xdotool({"key", "Scroll_Lock"}));
  Settle(100);
  EXPECT_EQ(host->GetKeyboard().ReadFlags() & 0xF0, 0x70);
}

TEST_F(WindowInput, F11SwitchesToFullScreenAndBackAndNeverReachesTheGame) {
  OpenWindow();
  x.Focus(id);
  const auto fullScreen = [&] {
    return (SDL_GetWindowFlags(session->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  };
  EXPECT_TRUE(ReleasedWhile({"key", "F11"}, 200ms).empty());
  EXPECT_TRUE(fullScreen());
  EXPECT_TRUE(ReleasedWhile({"key", "F11"}, 200ms).empty());
  EXPECT_FALSE(fullScreen());
}

}  // namespace
}  // namespace astrion::xtest
