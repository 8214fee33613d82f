#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "screens/credits_text.h"
#include "screens/help_text.h"
#include "whole_run_fixture.h"

namespace astrion {
namespace {

using ProgramTest = WholeRunTest;

// Tones of 60 Hz that stop 10 ms later: the typing clicks (the title has
// longer 60 Hz tones of its own).
int CountClicks(const testing::ToneLog& log) {
  int clicks = 0;
  for (std::size_t i = 0; i + 1 < log.changes.size(); ++i) {
    const bool click = log.changes[i].hertz == 60 && log.changes[i + 1].hertz == 0 &&
                       log.changes[i + 1].at - log.changes[i].at == std::chrono::milliseconds(10);
    clicks += click ? 1 : 0;
  }
  return clicks;
}

TEST_F(ProgramTest, EscInTheMenuSaysFarewellRestoresTheLocksAndEndsWithZero) {
  vm.keyboard.WriteFlags(0xB1);  // Insert, Num and Scroll Lock on, right Shift held
  std::uint8_t flagsInMenu = 0xFF;
  // The player switches Caps Lock on while the menu stands.
  keys.When([&] {
        if (!MenuShown()()) return false;
        flagsInMenu = vm.keyboard.ReadFlags();
        vm.keyboard.WriteFlags(static_cast<std::uint8_t>(flagsInMenu | 0x40));
        return true;
      })
      .Tap(scan::kEsc);

  const ProgramEnd end = RunToEnd();

  EXPECT_EQ(end.exitCode, 0);
  EXPECT_TRUE(end.errorLine.empty());
  EXPECT_EQ(flagsInMenu, 0x01) << "the locks are off while the program runs";
  EXPECT_EQ(vm.keyboard.ReadFlags(), 0xF1) << "the saved locks on again, Caps Lock stays on";
  const std::string farewell(Cp437("Tschüssi dann, bis die Tage...").View());
  EXPECT_EQ(vm.Row(1), farewell + std::string(80 - farewell.size(), ' '));
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(vm.Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(vm.screen.CursorColumn(), 31);
  EXPECT_EQ(vm.screen.CursorRow(), 1);
}

TEST_F(ProgramTest, AMissingHallOfFameEndsTheStartWithError2AndTheLocksOff) {
  std::filesystem::remove(vm.folder / "astrion.hit");
  vm.keyboard.WriteFlags(0x30);
  const ProgramEnd end = RunToEnd();
  EXPECT_EQ(end.exitCode, 2);
  EXPECT_FALSE(end.errorLine.empty());
  EXPECT_EQ(vm.keyboard.ReadFlags(), 0x00);
  EXPECT_TRUE(vm.speaker.changes.empty()) << "the title never started";
}

TEST_F(ProgramTest, GameKeysStartNothingBeforeANameAndF1StartsASoloGameAfterIt) {
  // F2 and F3 choose the serial game, but without a name nothing starts.
  keys.When(MenuShown()).Tap(scan::kF1).Tap(scan::kF2).Tap(scan::kF3);
  EnterName("Anna");
  // F3 left the two-player mode chosen; F1 must choose the solo game again.
  keys.When(Showing(49, 20, "[Anna]")).Tap(scan::kF1);
  keys.When(GameShown()).Tap(scan::kEsc);
  keys.When(HallOfFameShown()).Tap(scan::kEsc);
  keys.When(MenuShown()).Tap(scan::kEsc);

  const ProgramEnd end = RunToEnd();

  EXPECT_EQ(end.exitCode, 0);
  EXPECT_EQ(vm.random.seedings, 1) << "exactly one game placed its ships";
  EXPECT_TRUE(keys.Finished());
}

TEST_F(ProgramTest, EscInTheTwoPlayerSetUpGoesStraightBackToTheMenu) {
  // No COM port at all: the port question takes no number, only ESC.
  EnterName("Anna");
  // F2 and F3 both lead to the serial game's set-up.
  for (const ScanCode gameKey : {scan::kF2, scan::kF3}) {
    keys.When(MenuShown()).Tap(gameKey);
    keys.When(Showing(1, 1, "Ist dieser Rechner der Server")).Tap(scan::kEsc).Tap(scan::kJ);
    keys.When(Showing(2, 2, "ber welchen ComPort")).Tap(scan::kDigit1).Tap(scan::kEsc);
  }
  // The menu follows at once: no game, no hall of fame waiting for ESC.
  keys.When(MenuShown()).Tap(scan::kEsc);

  const ProgramEnd end = RunToEnd();

  EXPECT_EQ(end.exitCode, 0);
  EXPECT_TRUE(keys.Finished());
  EXPECT_EQ(vm.random.seedings, 0);
}

TEST_F(ProgramTest, AnUnexpectedFailureStillRunsTheEndProceduresBeforeTheRunIsGone) {
  bool ran = false;
  vm.end.AddEndProcedure([&] { ran = true; });
  keys.SetPatience(std::chrono::milliseconds(1));  // the menu's first poll fails
  EXPECT_THROW(RunToEnd(), std::runtime_error);
  EXPECT_TRUE(ran);
}

struct ScreenWait {
  ScanCode key;
  int column;
  int row;
  std::string text;
};

TEST_F(ProgramTest, HallOfFameHelpAndCreditsIgnoreEveryKeyButEsc) {
  const ScreenWait waits[] = {
      {scan::kF5, 34, 1, "Hall of Fame"},
      {scan::kF6, 1, 3, "im beta-Quadranten gestartet."},
      {scan::kF7, 36, 2, "Version 1.04"},
      {scan::kF6, 1, 3, "im beta-Quadranten gestartet."},
      {scan::kF7, 36, 2, "Version 1.04"},
  };
  for (const ScreenWait& wait : waits) {
    keys.When(MenuShown()).Tap(wait.key);
    keys.When(Showing(wait.column, wait.row, wait.text)).Tap(scan::kF1).Tap(scan::kSpace).Tap(scan::kF4);
    // Still the same screen after those keys: only ESC leaves it.
    keys.When(Showing(wait.column, wait.row, wait.text)).Tap(scan::kEsc);
  }
  keys.When(MenuShown()).Tap(scan::kEsc);

  const ProgramEnd end = RunToEnd();

  EXPECT_EQ(end.exitCode, 0);
  EXPECT_TRUE(keys.Finished());
  // Each screen clicks once per character on its first showing only.
  int characters = 0;
  for (const TypedLine& line : kHelpLines) characters += static_cast<int>(line.text.Length());
  for (const TypedLine& line : kCreditsLines) characters += static_cast<int>(line.text.Length());
  EXPECT_EQ(CountClicks(vm.speaker), characters);
}

}  // namespace
}  // namespace astrion
