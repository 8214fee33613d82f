/*
 * Draws the hall of fame on the virtual screen and reads the cells back, first their text and then
 * their colours. The fixture fills entries 1, 2, 3 and 10 and leaves the others empty, so both
 * kinds of row can be checked. HofHighlight, set before ShowHallOfFame, decides which row blinks;
 * columns and rows count from 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "support/virtual_platform.h"
#include "unit/halloffame/hof_test_support.h"

namespace astrion::testing {
namespace {

class HallOfFameScreen : public ::testing::Test {
 protected:
  HallOfFameScreen() {
    auto& table = run.hof.HallOfFame;
    table[0] = Entry("Zorbak", 5, 100, "07.05.1995");
    table[1] = Entry("Mira", 42, 7, "22.12.2026");
    table[2] = Entry("Abcdefghijklmn", 1000, 55, "01.01.1996");
    table[9] = Entry("Zehn", 123, 10, "x");
    // The screen before leaves its colours in force; the clear uses them.
    vm.screen.SetTextColour(7);
    vm.screen.SetBackground(0);
  }
  VirtualMachine vm;
  astrion::Run run{vm.platform};
};

TEST_F(HallOfFameScreen, ColumnsOfTheTable) {
  ShowHallOfFame(run);
  EXPECT_EQ(vm.Text(17, 1, 47), "                 Hall of Fame                  ");
  EXPECT_EQ(vm.Text(17, 25, 47), "           mit <ESC> zum Hauptmenu             ");
  // substr counts from 0, so the heading starts in column 18. Cp437 turns the umlaut into the
  // single byte the screen holds.
  EXPECT_EQ(vm.Row(3).substr(17, 41), std::string(Cp437("Pos.:  Name:        Züge:  Fort.:  Datum:").View()));
  struct Case {
    int row;
    std::string_view position, name, moves, progress, date;
  };
  // Entry n stands on row n + 3, so entry 20 is on row 23. Moves are right-aligned in four columns
  // and progress in three, followed by a blank and the percent sign.
  const Case cases[] = {
      {4, " 1.", "Zorbak       ", "   5", "100 %", "07.05.1995"},
      {5, " 2.", "Mira         ", "  42", "  7 %", "22.12.2026"},
      // A long name runs on to column 38, where the moves overwrite it.
      {6, " 3.", "Abcdefghijklm", "1000", " 55 %", "01.01.1996"},
      {12, " 9.", "             ", "   0", "  0 %", "          "},
      {13, "10.", "Zehn         ", " 123", " 10 %", "x         "},
      {23, "20.", "             ", "   0", "  0 %", "          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(vm.Text(18, c.row, 4), std::string(" ").append(c.position));
    EXPECT_EQ(vm.Text(25, c.row, 13), c.name);
    EXPECT_EQ(vm.Text(38, c.row, 4), c.moves);
    EXPECT_EQ(vm.Text(45, c.row, 5), c.progress);
    EXPECT_EQ(vm.Text(53, c.row, 10), c.date);
  }
  // The 14 letters of the name fill columns 25 to 38; the 1 of 1000 replaces the last of them, and
  // its first 0 follows here.
  EXPECT_EQ(vm.Text(39, 6, 1), "0");
}

TEST_F(HallOfFameScreen, TitleIsWhiteOnRedAndOnlyTheEnteredRowBlinks) {
  run.hof.HofHighlight = 2;
  ShowHallOfFame(run);
  // Both ends of the 47-column title bar; columns 16 and 64 just outside it must keep the black
  // background.
  for (const int column : {17, 63}) {
    EXPECT_EQ(vm.screen.At(column, 1).TextColour(), 15);
    EXPECT_EQ(vm.screen.At(column, 1).Background(), 4);
  }
  EXPECT_EQ(vm.screen.At(16, 1).Background(), 0);
  EXPECT_EQ(vm.screen.At(64, 1).Background(), 0);
  for (int row = 2; row <= 25; ++row) {
    // The first column of each field, except 19, which is the second place of the position number.
    for (const int column : {19, 25, 38, 45, 53}) {
      const Cell cell = vm.screen.At(column, row);
      EXPECT_EQ(cell.Blinking(), row == 5) << column << "," << row;
      EXPECT_EQ(cell.Background(), 0);
    }
  }
  EXPECT_EQ(vm.screen.At(19, 5).TextColour(), 7);
  // Blinking must not stay in force for whatever is written next: the attribute is back to grey on
  // black.
  EXPECT_EQ(vm.screen.Attribute(), 0x07);

  // With 0 no row is marked, and the blinking of the first drawing must be gone.
  run.hof.HofHighlight = 0;
  ShowHallOfFame(run);
  for (int row = 1; row <= 25; ++row) EXPECT_FALSE(vm.screen.At(19, row).Blinking()) << row;
}

}  // namespace
}  // namespace astrion::testing
