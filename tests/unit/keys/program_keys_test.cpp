// Keys through a whole run of the program on the host's own keyboard port,
// in virtual time: the title's pauses, the menu, the name entry, the screens.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "flow/program.h"
#include "platform/cp437.h"
#include "platform/scan_codes.h"
#include "support/virtual_host.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;
using testing::HostMachine;

// The first title with its sounds lasts about 6.2 s; the menu is up by 7 s.
// A screen typed out the first time, with its clicks, is done 20 s later.
constexpr Ms kMenuUp{7000};
constexpr Ms kTypedOut{20000};

struct Frame {
  Microseconds at;
  std::string text;  // the 25 rows, one after the other
};

class ProgramKeysTest : public ::testing::TestWithParam<bool> {
 protected:
  ProgramKeysTest() {
    std::ofstream(m.folder / "astrion.hit");  // an empty table passes the check
    m.front.onFrame = [this] {
      std::string text;
      for (int row = 1; row <= VideoMemory::kRows; ++row) text += Row(row);
      frames.push_back({m.time.Now(), text});
    };
  }

  bool Kitty() const { return GetParam(); }
  std::string Row(int row) const {
    std::string text;
    for (int c = 1; c <= VideoMemory::kColumns; ++c) text.push_back(static_cast<char>(m.screen.At(c, row).character));
    return text;
  }
  // A key as a terminal delivers it: press and release, or a tap at the press.
  void Stroke(Microseconds at, ScanCode make, std::uint8_t character = 0, Ms hold = 40ms) {
    const KeyboardKey key{make, false};
    if (Kitty()) {
      m.player.At(at, KeyAction::kPress, key, character);
      m.player.At(at + hold, KeyAction::kRelease, key);
    } else {
      m.player.At(at, KeyAction::kTap, key, character);
    }
  }
  int Run() { return RunProgram(m.platform).exitCode; }
  // The first frame from `from` on that shows `text`, if any.
  std::optional<std::size_t> FirstFrame(std::string_view text, std::size_t from = 0) const {
    for (std::size_t i = from; i < frames.size(); ++i) {
      if (frames[i].text.find(text) != std::string::npos) return i;
    }
    return std::nullopt;
  }

  HostMachine m;
  std::vector<Frame> frames;
};

INSTANTIATE_TEST_SUITE_P(Terminals, ProgramKeysTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Kitty" : "Legacy"; });

// ESC pressed and released during the title ends nothing: the menu comes, and
// the keys typed there act.
TEST_P(ProgramKeysTest, KeysOfAPauseAreNotCarriedPastIt) {
  Stroke(1000ms, scan::kEsc);
  Stroke(3000ms, scan::kF6);
  Stroke(kMenuUp, scan::kF7);  // credits
  Stroke(kMenuUp + kTypedOut, scan::kEsc);
  Stroke(kMenuUp + kTypedOut + 1000ms, scan::kEsc);
  EXPECT_EQ(Run(), 0);
  const auto menu = FirstFrame(Cp437("<F5> Hall of Fame").View());
  ASSERT_TRUE(menu);
  EXPECT_FALSE(FirstFrame(Cp437("Bodenkontrollstation").View())) << "F6 of the title acted";
  EXPECT_TRUE(FirstFrame(Cp437("Version 1.04").View(), *menu)) << "F7 in the menu did not act";
}

// A key pressed during the title and let go after it acts on its release,
// from the menu, which is shown first. A legacy terminal reports the press
// alone, a key released at once: dropped with the pause.
TEST_P(ProgramKeysTest, AKeyHeldPastAPauseActsOnItsRelease) {
  Stroke(5500ms, scan::kF6, 0, 2000ms);  // released at 7.5 s
  Stroke(kMenuUp + kTypedOut, scan::kEsc);
  Stroke(kMenuUp + kTypedOut + 1000ms, scan::kEsc);
  EXPECT_EQ(Run(), 0);
  if (!Kitty()) {
    EXPECT_FALSE(FirstFrame(Cp437("Bodenkontrollstation").View()));
    return;
  }
  const auto menu = FirstFrame(Cp437("<F5> Hall of Fame").View());
  ASSERT_TRUE(menu);
  ASSERT_TRUE(FirstFrame(Cp437("Bodenkontrollstation").View(), *menu)) << "F6 did not act";
  // The menu stays until the release, and goes at once then.
  std::size_t next = *menu;
  while (next < frames.size() && frames[next].at < Microseconds{7500ms}) ++next;
  ASSERT_LT(next, frames.size());
  EXPECT_LE(frames[next].at, Microseconds{7502ms});
  EXPECT_EQ(frames[next - 1].text.find(Cp437("Bodenkontrollstation").View()), std::string::npos);
}

// A name typed and F5 right after Enter: the letters go into the name, F5
// shows the hall of fame, and an F-key typed into the name is forgotten.
TEST_P(ProgramKeysTest, NameEntryThenFKeysAllActInOrder) {
  Microseconds at = kMenuUp;
  Stroke(at, scan::kF4);
  at += 500ms;
  Stroke(at, scan::kF7);  // typed into the name: no character, no effect
  const struct {
    ScanCode make;
    std::uint8_t character;
  } typed[] = {{36, 'J'}, {26, 0x81}, {19, 'r'}, {34, 'g'}, {18, 'e'}, {49, 'n'}, {scan::kCtrl, kEnterCharacter}};
  for (const auto& k : typed) {
    at += 60ms;
    Stroke(at, k.make, k.character, 30ms);
  }
  Stroke(at + 10ms, scan::kF5, 0, 30ms);
  Stroke(at + 1000ms, scan::kEsc);
  Stroke(at + 2000ms, scan::kEsc);
  EXPECT_EQ(Run(), 0);
  const auto named = FirstFrame(Cp437("Ihr Name?: Jürgen").View());
  ASSERT_TRUE(named);
  const auto hall = FirstFrame(Cp437("Hall of Fame").View(), *named);
  ASSERT_TRUE(hall) << "F5 right after the name did not act";
  EXPECT_LE(frames[*hall].at - (at + 10ms), Microseconds{Kitty() ? 32ms : 2ms});
  EXPECT_FALSE(FirstFrame(Cp437("Version 1.04").View())) << "F7 typed into the name acted";
}

// Every poll that finds video memory changed presents it, keys queued or
// not: F6 in the menu with the next keys already on their way leads to the
// help screen through a frame of the menu.
TEST_P(ProgramKeysTest, EveryChangedScreenIsShown) {
  Stroke(6210ms, scan::kF6, 0, 5ms);
  Stroke(6220ms, scan::kSpace, ' ', 5ms);  // a key the menu does not act on
  Stroke(kMenuUp + kTypedOut, scan::kEsc);
  Stroke(kMenuUp + kTypedOut + 1000ms, scan::kEsc);
  EXPECT_EQ(Run(), 0);
  const auto menu = FirstFrame(Cp437("<F5> Hall of Fame").View());
  ASSERT_TRUE(menu);
  EXPECT_TRUE(FirstFrame(Cp437("Bodenkontrollstation").View(), *menu));
  EXPECT_LE(frames[*menu].at, Microseconds{6210ms});
}

}  // namespace
}  // namespace astrion
