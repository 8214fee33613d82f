/*
 * Shows the help and credits screens on a virtual machine and reads back the screen cells, the
 * speaker's tones and the clock. The first showing types the text with one click and 10 ms per
 * character and then clears that screen's own first-time flag; a later showing draws the same
 * picture with no sound or delay. The tests therefore count clicks and time across two showings in
 * a row, and check text, columns and colours afterwards. The clock is virtual, so the typing takes
 * no real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/cp437.h"
#include "screens/screens.h"
#include "support/virtual_platform.h"

namespace astrion {
namespace {

using std::chrono::milliseconds;

// The machine is declared before the run because the run is built on its platform and must be
// destroyed first.
class TypedScreenTest : public ::testing::Test {
 protected:
  // A typed character sounds at 60 Hz, so counting tones of that pitch counts characters. The
  // count covers everything since the machine was made, not just the last showing.
  int Clicks() const { return vm.speaker.CountTones(60); }

  std::string Trimmed(int row) const {
    // Leading blanks stay, since they fix the column. For a blank row the search finds nothing,
    // and npos + 1 wraps to 0, so the whole text is erased.
    std::string text = vm.Row(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  testing::VirtualMachine vm;
  astrion::Run run{vm.platform};
};

// The lengths of the help text's 25 lines added up; leading blanks are typed too.
constexpr int kHelpCharacters = 1742;

TEST_F(TypedScreenTest, HelpClicksOncePerCharacterTheFirstTimeOnly) {
  ShowHelp(run);
  EXPECT_EQ(Clicks(), kHelpCharacters);
  EXPECT_EQ(vm.clock.Now(), milliseconds(10 * kHelpCharacters));
  EXPECT_EQ(vm.speaker.changes.back().hertz, 0) << "silent at the end";
  EXPECT_FALSE(run.flow.HelpFirstTime);
  EXPECT_TRUE(run.flow.CreditsFirstTime) << "the credits keep their own flag";
  const VideoMemory first = vm.screen;

  ShowHelp(run);
  EXPECT_EQ(Clicks(), kHelpCharacters);
  // Both totals are unchanged from the first showing, 1742 clicks and 17420 ms, so the second
  // added neither sound nor time.
  EXPECT_EQ(vm.clock.Now(), milliseconds(10 * kHelpCharacters));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(vm.screen.At(column, row), first.At(column, row)) << column << "," << row;
    }
  }
}

struct RowColour {
  int row;
  int attribute;  // text colour + 128 blink, on black
};

TEST_F(TypedScreenTest, HelpRowsStandInTheirColours) {
  run.flow.HelpFirstTime = false;
  ShowHelp(run);
  // The first and last row of each colour block, so a block that is a row too long or too short
  // shows. 132 is 128 for blinking plus colour 4; 130 is 128 plus colour 2.
  for (const RowColour c : {RowColour{1, 132}, RowColour{3, 132}, RowColour{4, 14},
                            RowColour{13, 14}, RowColour{14, 2}, RowColour{21, 2},
                            RowColour{22, 130}, RowColour{23, 130}, RowColour{24, 7},
                            RowColour{25, 7}}) {
    EXPECT_EQ(vm.screen.At(1, c.row).attribute, c.attribute) << "row " << c.row;
  }
  EXPECT_EQ(Trimmed(1), Cp437("An die Bodenkontrollstation ASTRION -stop- 15 Raumschiffe im Weltall vermißt").View());
  // This row is exactly 80 characters, but 81 bytes in UTF-8 because of the ß. Converting to code
  // page 437 makes one byte per screen cell.
  EXPECT_EQ(Trimmed(6), Cp437("che und durch logische Schlußfolgerungen kann die Suchaktion erfolgreich verlau-").View());
  EXPECT_EQ(vm.screen.At(80, 6).attribute, 14) << "a full row is typed to its last column";
  EXPECT_EQ(vm.Row(25), std::string(28, ' ') + "mit <ESC> zum Hauptmenu" + std::string(29, ' '));
}

TEST_F(TypedScreenTest, CreditsLineUpTheirColonsAndLeaveRows12To24Empty) {
  ShowCredits(run);
  EXPECT_FALSE(run.flow.CreditsFirstTime);
  const int clicks = Clicks();
  EXPECT_GT(clicks, 0);
  EXPECT_EQ(vm.clock.Now(), milliseconds(10 * clicks));
  ShowCredits(run);
  EXPECT_EQ(Clicks(), clicks) << "silent the second time";

  EXPECT_EQ(Trimmed(1), std::string(35, ' ') + "ASTRION Vuvav 3O");
  EXPECT_EQ(Trimmed(2), std::string(35, ' ') + "Version 1.04");
  EXPECT_EQ(Trimmed(3), std::string(35, ' ') + "quintbyte");
  for (int row : {1, 2, 3}) EXPECT_EQ(vm.screen.At(36, row).attribute, 14) << row;
  for (int row : {6, 7, 8, 10}) {
    EXPECT_EQ(vm.screen.At(34, row).character, ':') << row;
    EXPECT_EQ(vm.screen.At(35, row).character, ' ') << row;
    EXPECT_NE(vm.screen.At(36, row).character, ' ') << row;
    EXPECT_EQ(vm.screen.At(36, row).attribute, 7) << row;
  }
  // Each label starts where its last character lands in column 34: 20 + 15 - 1, 25 + 10 - 1, 2 +
  // 33 - 1 and 1 + 34 - 1.
  EXPECT_EQ(vm.Text(20, 6, 15), "Programmierung:");
  EXPECT_EQ(vm.Text(25, 7, 10), "Beta-Test:");
  EXPECT_EQ(vm.Text(2, 8, 33), Cp437("programmtechnische Unterstützung:").View());
  EXPECT_EQ(vm.Text(1, 10, 34), "weiterer Dank (alphabetisch) gilt:");
  EXPECT_EQ(vm.Text(1, 11, 35), std::string(35, ' '));
  EXPECT_NE(vm.screen.At(36, 11).character, ' ');
  for (int row = 12; row <= 24; ++row) EXPECT_EQ(vm.Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(Trimmed(25), std::string(28, ' ') + "mit <ESC> zum Hauptmenu");
}

}  // namespace
}  // namespace astrion
