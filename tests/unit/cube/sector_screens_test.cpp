/*
 * Checks what DrawSectorScreens puts into the virtual screen memory: three 10 by 10 slices of the
 * cube side by side, their labels, the key legend and the status rows for one or two players. The
 * tests set fields of run, draw, then read text or single cells back from vm. Columns and rows
 * count from 1. A cube cell stands at its view's left column plus twice the horizontal coordinate,
 * and at row 5 plus the vertical one. Some tests draw twice on one screen, because leftovers of
 * longer values only show on a second pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "cube_fixture.h"
#include "platform/cp437.h"

namespace astrion {
namespace {

// Expected texts with umlauts go through Cp437 first, so that ü is one byte and the length asked
// of vm.Text counts screen cells.
std::string Bytes(const ShortString& text) { return std::string(text.View()); }

class SectorScreensTest : public CubeTest {
 protected:
  // As the game set-up leaves the screen before the first picture.
  SectorScreensTest() {
    // Row 1 becomes a full line of white H on red, a marker that shows whether drawing touches the
    // header.
    vm.screen.SetTextColour(15);
    vm.screen.SetBackground(4);
    vm.screen.MoveCursor(1, 1);
    vm.screen.WriteText(std::string(80, 'H'));
    vm.screen.SetTextColour(7);
    vm.screen.SetBackground(0);
  }

  Cell At(int column, int row) const { return vm.screen.At(column, row); }
  bool RowIsBlank(int row) const { return vm.Row(row) == std::string(80, ' '); }
};

TEST_F(SectorScreensTest, ViewsCutTheCubeThroughTheCursor) {
  CursorAt({1, 2, 3});
  // This digit lies on the cursor cell, which belongs to all three planes, so it has to appear in
  // each view.
  Shown({1, 2, 3}) = '4';
  Shown({7, 8, 3}) = 'A';  // in the x,y-plane z = 3
  Shown({7, 2, 8}) = 'B';  // in the x,z-plane y = 2
  Shown({1, 8, 7}) = 'C';  // in the z,y-plane x = 1
  Shown({8, 7, 4}) = 'D';  // in none of them
  DrawSectorScreens(run);

  EXPECT_EQ(vm.Text(3, 3, 19), "x,y-Ebene bei z = 3");
  EXPECT_EQ(vm.Text(30, 3, 19), "x,z-Ebene bei y = 2");
  EXPECT_EQ(vm.Text(57, 3, 19), "z,y-Ebene bei x = 1");

  // {7, 8, 3} gives column 3 + 2 * 7 = 17 and row 5 + 8 = 13. The third view runs z across, so {1,
  // 8, 7} lands 14 columns right of 57.
  EXPECT_EQ(At(3 + 14, 5 + 8).character, 'A');
  EXPECT_EQ(At(30 + 14, 5 + 8).character, 'B');
  EXPECT_EQ(At(57 + 14, 5 + 8).character, 'C');
  EXPECT_EQ(vm.Text(3, 5, 19), ". . . . . . . . . .");
  for (int row = 5; row <= 14; ++row) EXPECT_EQ(vm.Row(row).find('D'), std::string::npos) << row;

  // The cursor cell, yellow on blue, in all three views; the blank after it
  // keeps the ground of its view.
  struct Place {
    int column;
    int row;
    int groundAfter;
  };
  // x = 1, y = 2, z = 3 give column 3 + 2 = 5 and row 7, column 30 + 2 = 32 and row 8, column 57 +
  // 6 = 63 and row 7. ViewPlane is not set here, and the first view is the active one with ground
  // 6.
  for (const Place& cursor : {Place{5, 7, 6}, Place{32, 8, 0}, Place{63, 7, 0}}) {
    SCOPED_TRACE(cursor.column);
    EXPECT_EQ(At(cursor.column, cursor.row).character, '4');
    EXPECT_EQ(At(cursor.column, cursor.row).TextColour(), 14);
    EXPECT_EQ(At(cursor.column, cursor.row).Background(), 1);
    EXPECT_EQ(At(cursor.column + 1, cursor.row).Background(), cursor.groundAfter);
    EXPECT_EQ(At(cursor.column + 1, cursor.row).TextColour(), 7);
  }
}

TEST_F(SectorScreensTest, TheActiveViewIsASolidBrownBlock) {
  run.cube.ViewPlane = 1;
  CursorAt({9, 9, 9});  // keeps the cursor out of the block's corners
  DrawSectorScreens(run);
  for (int row = 5; row <= 14; ++row) {
    for (int column = 30; column <= 48; ++column) {
      // {9, 9, 9} puts the cursor at column 30 + 18 = 48 and row 5 + 9 = 14, where its own colours
      // apply.
      if (column == 48 && row == 14) continue;  // the cursor cell
      ASSERT_EQ(At(column, row).Background(), 6) << column << "," << row;
      ASSERT_EQ(At(column, row).TextColour(), 7) << column << "," << row;
    }
    // The brown ground must stop at the block's edge: the columns on either side and the other two
    // views stay black.
    EXPECT_EQ(At(29, row).Background(), 0);
    EXPECT_EQ(At(49, row).Background(), 0);
    EXPECT_EQ(At(3, row).Background(), 0);
    EXPECT_EQ(At(57, row).Background(), 0);
  }
}

TEST_F(SectorScreensTest, LabelsLegendAndOwnStatusStandInTheirPlaces) {
  CursorAt({1, 2, 3});
  run.counters.MyMoves = 12;
  run.counters.MyShipsFound = 4;
  run.counters.MyProgress = 10;
  DrawSectorScreens(run);

  EXPECT_EQ(vm.Text(11, 15, 11), "--> x-Achse");
  EXPECT_EQ(vm.Text(38, 15, 11), "--> x-Achse");
  EXPECT_EQ(vm.Text(65, 15, 11), "--> z-Achse");
  constexpr struct {
    int column;
    char letter;
  } kRowLabels[] = {{22, 'y'}, {49, 'z'}, {76, 'y'}};
  for (const auto& label : kRowLabels) {
    EXPECT_EQ(At(label.column, 9).character, label.letter);
    EXPECT_EQ(At(label.column, 10).character, 25) << "the down-arrow glyph";
  }

  // Each piece replaces as many blanks as it is long, so the line stays 80 wide; index 18 is
  // column 19.
  std::string legend(80, ' ');
  legend.replace(0, 15, "<ALT>: Marker \x0F");
  legend.replace(18, 13, "<CTRL>: Suche");
  legend.replace(34, 20, "<PgUp/PgDn>: 3.Achse");
  legend.replace(57, 22, "<SPACE>: Ebenenwechsel");
  EXPECT_EQ(vm.Row(25), legend);

  EXPECT_EQ(vm.Text(1, 17, 30), "Suchkoordinaten (x:y:z): 1:2:3");
  EXPECT_EQ(vm.Text(40, 17, 21), Bytes(Cp437("gemachte Suchzüge: 12")));
  EXPECT_EQ(vm.Text(1, 18, 24), "gefundene Raumschiffe: 4");
  EXPECT_EQ(vm.Text(40, 18, 27), "Fortschrittsanzeiger: 10%  ");
  EXPECT_EQ(At(40, 17).TextColour(), 7);
  EXPECT_EQ(At(40, 17).Background(), 0);

  EXPECT_EQ(vm.Row(1), std::string(80, 'H')) << "the header is not drawn over";
  for (const int row : {2, 4, 16, 19, 20, 21, 22, 23, 24}) {
    EXPECT_TRUE(RowIsBlank(row)) << "row " << row;
  }
}

TEST_F(SectorScreensTest, AShrinkingPercentageLeavesNoStaleDigit) {
  run.counters.MyProgress = 10;
  DrawSectorScreens(run);
  run.counters.MyProgress = 9;
  DrawSectorScreens(run);
  // The value has a field of five cells. 9% is one character shorter than 10%, so a third blank
  // must cover the old percent sign.
  EXPECT_EQ(vm.Text(40, 18, 27), "Fortschrittsanzeiger: 9%   ");
}

TEST_F(SectorScreensTest, TwoPlayerRowsFollowThePeersNameLength) {
  run.flow.LinkMode = true;
  run.flow.PeerName = Cp437("Jörg-Peter");  // ten characters
  run.flow.MyTurn = false;
  run.counters.PeerMoves = 1234567;
  run.counters.PeerProgress = 100;
  run.counters.PeerShipsFound = 14;
  DrawSectorScreens(run);

  const std::string peer = Bytes(Cp437("Jörg-Peter"));
  EXPECT_EQ(vm.Text(40, 20, 23), peer + Bytes(Cp437(" (Suchzüge): ")));
  // The value begins right after its label: 40 + 10 for the name + 13 for the rest = 63. The other
  // two labels add 16, which gives 40 + 26 = 66 and 1 + 26 = 27.
  EXPECT_EQ(vm.Text(63, 20, 7), "1234567");
  EXPECT_EQ(vm.Text(40, 21, 26), peer + " (Fortschritt): ");
  EXPECT_EQ(vm.Text(66, 21, 4), "100%");
  EXPECT_EQ(vm.Text(1, 20, 26), peer + " (Raumschiffe): ");
  EXPECT_EQ(vm.Text(27, 20, 2), "14");
  EXPECT_EQ(vm.Text(1, 22, 22), peer + " ist am Zug!");

  // Shorter values and the own turn wipe what stood there before.
  run.counters.PeerMoves = 5;
  run.counters.PeerProgress = 7;
  run.counters.PeerShipsFound = 3;
  run.flow.MyTurn = true;
  DrawSectorScreens(run);
  EXPECT_EQ(vm.Text(63, 20, 7), "5      ");
  EXPECT_EQ(vm.Text(66, 21, 5), "7%   ");
  EXPECT_EQ(vm.Text(27, 20, 5), "3    ");
  // The new message has 13 characters where 22 stood before, so the other 67 columns have to be
  // blank.
  EXPECT_EQ(vm.Row(22), "Du bist dran!" + std::string(67, ' '));
}

TEST_F(SectorScreensTest, AShortPeerNameMovesTheValueFields) {
  run.flow.LinkMode = true;
  // Two characters instead of ten pull the move count from column 63 to 40 + 2 + 13 = 55, so label
  // and value are compared as one text.
  run.flow.PeerName = ShortString("Al");
  run.counters.PeerMoves = 8;
  run.counters.PeerProgress = 1;
  run.counters.PeerShipsFound = 2;
  DrawSectorScreens(run);
  EXPECT_EQ(vm.Text(40, 20, 16), Bytes(Cp437("Al (Suchzüge): 8")));
  EXPECT_EQ(vm.Text(40, 21, 20), "Al (Fortschritt): 1%");
  EXPECT_EQ(vm.Text(1, 20, 19), "Al (Raumschiffe): 2");
  EXPECT_EQ(vm.Text(1, 22, 14), "Al ist am Zug!");
}

}  // namespace
}  // namespace astrion
