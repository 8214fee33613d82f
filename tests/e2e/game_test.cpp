// Solo games in a real terminal: the game screen and its keys, leaving a
// game through the hall of fame, and a game played to victory by a search
// that reads the buoys' counts off the screen.
#include <gtest/gtest.h>

#include "cube_search.h"
#include "hall_of_fame_file.h"
#include "program_screens.h"

namespace astrion::e2e {
namespace {

bool IsCursorCell(const Terminal& t, Place p) {
  const Cell cell = t.At(p.column, p.row);
  return cell.foreground.Cga() == kYellow && cell.background.Cga() == kBlue;
}

// The moves field with the blank after it, so that 1 is not taken for 10.
std::string Moves(int n) { return "gemachte Suchzüge: " + std::to_string(n) + " "; }

void ExpectHeader(const Terminal& t) {
  EXPECT_EQ(t.Text(1), "   Astrion Vuvav 3O V1.04" + std::string(38, ' ') + "<ESC> für ENDE   ");
  for (int column = 1; column <= kColumns; ++column) {
    EXPECT_EQ(t.At(column, 1).foreground.Cga(), kWhite) << "column " << column;
    EXPECT_EQ(t.At(column, 1).background.Cga(), kRed) << "column " << column;
  }
}

void ExpectFirstPicture(const Terminal& t) {
  const struct { int column, row; const char* text; } kTexts[] = {
      {3, 3, "x,y-Ebene bei z = 0"}, {30, 3, "x,z-Ebene bei y = 0"}, {57, 3, "z,y-Ebene bei x = 0"},
      {11, 15, "--> x-Achse"}, {38, 15, "--> x-Achse"}, {65, 15, "--> z-Achse"},
      {22, 9, "y"}, {22, 10, "↓"}, {49, 9, "z"}, {49, 10, "↓"}, {76, 9, "y"}, {76, 10, "↓"},
      {1, 17, "Suchkoordinaten (x:y:z): 0:0:0"}, {40, 17, "gemachte Suchzüge: 0"},
      {1, 18, "gefundene Raumschiffe: 0"}, {40, 18, "Fortschrittsanzeiger: 0%"},
      {1, 25, "<ALT>: Marker ☼"}, {19, 25, "<CTRL>: Suche"}, {35, 25, "<PgUp/PgDn>: 3.Achse"},
      {58, 25, "<SPACE>: Ebenenwechsel"},
  };
  for (const auto& text : kTexts) {
    EXPECT_EQ(t.Text(text.row, text.column, Glyphs(text.text)), text.text) << text.column << "," << text.row;
  }
  for (int row : {2, 4, 16, 19, 20, 21, 22, 23, 24}) EXPECT_EQ(t.Text(row), std::string(80, ' ')) << "row " << row;
  // The cursor in the corner of all three views; view 0 on brown.
  for (Place p : {Place{3, 5}, Place{30, 5}, Place{57, 5}}) EXPECT_TRUE(IsCursorCell(t, p)) << p.column;
  for (Place p : {Place{4, 5}, Place{5, 5}, Place{21, 14}}) {
    EXPECT_EQ(t.At(p.column, p.row).background.Cga(), kBrown) << p.column << "," << p.row;
    EXPECT_EQ(t.At(p.column, p.row).foreground.Cga(), kLightGrey) << p.column << "," << p.row;
  }
  EXPECT_EQ(t.At(32, 5).background.Cga(), kBlack);
  EXPECT_EQ(t.Text(14, 3, 19), ". . . . . . . . . .");
}

class GameInTerminal : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(GameInTerminal, MovesProbeMarkerAndLeave) {
  const bool kitty = GetParam() == TerminalKind::kKitty;
  Terminal t(Options().Kind(GetParam()));
  ASSERT_TRUE(WaitForMenu(t, kFirstMenu));
  ASSERT_TRUE(EnterName(t, "Pilot"));
  t.Tap(Key::kF1);
  ASSERT_TRUE(t.WaitFor([&] { return GameScreenShown(t); })) << t.Dump();
  ExpectHeader(t);
  ExpectFirstPicture(t);

  // Left and Up at the corner do nothing; then to (2, 1, 0).
  for (Key key : {Key::kLeft, Key::kUp, Key::kPageDown, Key::kRight, Key::kRight, Key::kDown}) t.Tap(key);
  ASSERT_TRUE(WaitForText(t, 17, 1, Coordinates(2, 1, 0)));
  EXPECT_EQ(t.Text(3, 57, 19), "z,y-Ebene bei x = 2");
  EXPECT_TRUE(IsCursorCell(t, InView0({2, 1, 0})));
  EXPECT_TRUE(IsCursorCell(t, InView1({2, 1, 0})));
  EXPECT_TRUE(IsCursorCell(t, InView2({2, 1, 0})));
  EXPECT_EQ(t.At(3, 5).background.Cga(), kBrown);

  // The next view; PgUp there steps y. Sent at once: a key with a character
  // (Space) must not swallow the cursor-block key typed right after it.
  t.Tap(Key::kSpace);
  t.Tap(Key::kPageUp);
  ASSERT_TRUE(WaitForText(t, 17, 1, Coordinates(2, 2, 0)));
  EXPECT_EQ(t.Text(3, 30, 19), "x,z-Ebene bei y = 2");
  EXPECT_EQ(t.At(48, 14).background.Cga(), kBrown);
  EXPECT_EQ(t.At(21, 14).background.Cga(), kBlack);

  // A probe with Enter: the same result in all three views.
  const CellAt probed{2, 2, 0};
  t.Tap(Key::kEnter);
  ASSERT_TRUE(WaitForText(t, 17, 40, Moves(1)));
  const char32_t result = t.At(InView1(probed).column, InView1(probed).row).glyph;
  EXPECT_TRUE(IsProbeResult(result)) << t.Dump();
  EXPECT_EQ(t.At(InView0(probed).column, InView0(probed).row).glyph, result);
  EXPECT_EQ(t.At(InView2(probed).column, InView2(probed).row).glyph, result);
  // A probed cell is not probed again.
  t.Tap(Key::kEnter);

  int moves = 1;
  CellAt cursor = probed;
  if (kitty) {
    // Ctrl alone probes the next cell.
    t.Tap(Key::kRight);
    cursor = {3, 2, 0};
    ASSERT_TRUE(WaitForText(t, 17, 1, Coordinates(3, 2, 0)));
    t.Tap(Key::kCtrl);
    ASSERT_TRUE(WaitForText(t, 17, 40, Moves(++moves))) << "Ctrl alone did not probe";
    EXPECT_TRUE(IsProbeResult(t.At(InView1(cursor).column, InView1(cursor).row).glyph));
  }

  // A marker on the next cell and off again (Alt, or Tab in any terminal).
  t.Tap(Key::kRight);
  cursor.x += 1;
  ASSERT_TRUE(WaitForText(t, 17, 1, Coordinates(cursor.x, cursor.y, cursor.z)));
  EXPECT_EQ(t.Text(17, 40, Glyphs(Moves(moves))), Moves(moves)) << "a probed cell was probed again";
  const Place p = InView1(cursor);
  const char32_t before = t.At(p.column, p.row).glyph;
  ASSERT_TRUE(before == U'.' || before == U'☼') << t.Dump();
  const char32_t toggled = before == U'.' ? U'☼' : U'.';
  t.Tap(kitty ? Key::kAlt : Key::kTab);
  EXPECT_TRUE(t.WaitFor([&] { return t.At(p.column, p.row).glyph == toggled; }, 5s)) << t.Dump();
  t.Tap(Key::kTab);
  EXPECT_TRUE(t.WaitFor([&] { return t.At(p.column, p.row).glyph == before; }, 5s)) << t.Dump();

  // ESC: the hall of fame, no row marked, then the menu.
  t.Tap(Key::kEsc);
  ASSERT_TRUE(WaitForText(t, 1, 17, kHallOfFameTitle));
  EXPECT_EQ(t.Text(4, 19, 9), " 1.   Zor");
  for (int row = 4; row <= 23; ++row) EXPECT_FALSE(t.At(25, row).blink) << "row " << row;
  EXPECT_EQ(t.Text(25, 17, 47), "           mit <ESC> zum Hauptmenu             ");
  t.Tap(Key::kEsc);
  ASSERT_TRUE(WaitForMenu(t));
  EXPECT_EQ(t.Text(20, 49, 7), "[Pilot]");
  t.Tap(Key::kEsc);
  EXPECT_EQ(t.WaitForExit(5s), 0);
  ExpectModesRestored(t);
}

INSTANTIATE_TEST_SUITE_P(Terminals, GameInTerminal,
                         ::testing::Values(TerminalKind::kKitty, TerminalKind::kLegacy), KindName);

// Every cell of the plane on view 0 shows what the probes so far imply.
::testing::AssertionResult PlaneMatches(const Terminal& t, const CubeSearch& search, int z) {
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const Place p = InView0({x, y, z});
      const char32_t glyph = t.At(p.column, p.row).glyph;
      int count = 0;
      char32_t expected = U'.';
      switch (search.ShownAs({x, y, z}, &count)) {
        case CubeSearch::Shows::kUnprobed: expected = U'.'; break;
        case CubeSearch::Shows::kMarker: expected = U'☼'; break;
        case CubeSearch::Shows::kShip: expected = U'☺'; break;
        case CubeSearch::Shows::kCount:
          expected = count < 10 ? U'0' + static_cast<char32_t>(count) : U'A' + static_cast<char32_t>(count - 10);
          break;
      }
      if (glyph != expected) {
        return ::testing::AssertionFailure() << "cell " << x << "," << y << "," << z << " shows U+" << std::hex
                                             << static_cast<unsigned>(glyph) << "; the screen:\n" << t.Dump();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(SoloGame, WonGameEntersTheHallOfFameAndStaysMarked) {
  Terminal t;
  const std::vector<int> table = HallOfFameMoves(t.Folder() / "astrion.hit");
  ASSERT_EQ(table.size(), 20u);
  ASSERT_TRUE(WaitForMenu(t, kFirstMenu));
  ASSERT_TRUE(EnterName(t, "Sieger"));
  t.Tap(Key::kF1);
  ASSERT_TRUE(t.WaitFor([&] { return GameScreenShown(t); })) << t.Dump();

  CubeSearch search;
  CellAt cursor{0, 0, 0};
  int moves = 0;
  const auto victory = [&] { return t.Text(9, 27, 25) == "*****  *  *****  *****  *"; };
  while (search.Found() < 15) {
    const auto next = search.Next();
    ASSERT_TRUE(next.has_value()) << "the search ran out of cells with " << search.Found() << " ships found";
    ASSERT_TRUE(MoveTo(t, cursor, *next));
    t.Tap(Key::kEnter);
    ++moves;
    const Place p = InView0(cursor);
    ASSERT_TRUE(t.WaitFor([&] {
      return victory() ||
             (t.Text(17, 40, Glyphs(Moves(moves))) == Moves(moves) && t.At(p.column, p.row).glyph != U'.');
    }, 10s)) << t.Dump();
    const char32_t glyph = victory() ? U'☺' : t.At(p.column, p.row).glyph;
    ASSERT_TRUE(IsProbeResult(glyph)) << t.Dump();
    search.Record(cursor, ResultOf(glyph));
    if (search.Found() == 15) break;  // the game ends on this find
    ASSERT_FALSE(victory()) << "victory with " << search.Found() << " ships found";
    ASSERT_TRUE(PlaneMatches(t, search, cursor.z));
    ASSERT_TRUE(WaitForText(t, 18, 1, "gefundene Raumschiffe: " + std::to_string(search.Found())));
    ASSERT_TRUE(WaitForText(t, 18, 40, "Fortschrittsanzeiger: " + std::to_string(ProgressOf(search.Known())) + "% "));
  }
  ASSERT_TRUE(t.WaitFor(victory, 10s)) << t.Dump();
  EXPECT_EQ(t.Text(15, 27, 25), "*****  *  *****  *****  *");
  EXPECT_EQ(t.Text(14, 27, 25), "    *  *  *      *   *   ");

  // The result in the hall of fame, its row blinking, and in the file.
  const int progress = ProgressOf(search.Known());
  const int position = RankOf(table, moves);
  ASSERT_LE(position, 20) << moves << " moves do not enter this table";
  const int row = position + 3;
  const std::string expectedRow = HallOfFameRow(position, "Sieger", moves, progress, Today());
  ASSERT_TRUE(WaitForText(t, 1, 17, kHallOfFameTitle));
  const auto checkScreen = [&] {
    EXPECT_EQ(t.Text(row, 19, 44), expectedRow);
    for (int column : {19, 25, 38, 45, 53}) EXPECT_TRUE(t.At(column, row).blink) << "column " << column;
    for (int other = 4; other <= 23; ++other) {
      if (other != row) {
        EXPECT_FALSE(t.At(25, other).blink) << "row " << other;
      }
    }
  };
  checkScreen();
  const auto lines = FileLines(t.Folder() / "astrion.hit");
  ASSERT_EQ(lines.size(), 81u);
  const auto at = static_cast<std::size_t>(4 * position - 4);
  EXPECT_EQ(lines[at], "Sieger");
  EXPECT_EQ(lines[at + 1], std::to_string(moves));
  EXPECT_EQ(lines[at + 2], std::to_string(progress));
  EXPECT_EQ(lines[at + 3], Today());

  // F5 shows the same screen with the row still marked.
  t.Tap(Key::kEsc);
  ASSERT_TRUE(WaitForMenu(t));
  t.Tap(Key::kF5);
  ASSERT_TRUE(WaitForText(t, 1, 17, kHallOfFameTitle));
  ASSERT_TRUE(WaitForText(t, row, 19, expectedRow));
  checkScreen();
  t.Tap(Key::kEsc);
  ASSERT_TRUE(WaitForMenu(t));
  t.Tap(Key::kEsc);
  EXPECT_EQ(t.WaitForExit(5s), 0);
}

}  // namespace
}  // namespace astrion::e2e
