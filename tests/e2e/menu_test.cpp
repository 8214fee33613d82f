// The menu as a player meets it in a real terminal: the title, the items and
// their colours, the name entry, the help screen and the farewell, once in a
// terminal that speaks the kitty keyboard protocol and once in a legacy one.
#include <gtest/gtest.h>

#include "program_screens.h"

namespace astrion::e2e {
namespace {

struct MenuItem {
  int row;
  int column;
  const char* text;
  int colourBeforeName;
  bool blinkBeforeName;
};

constexpr MenuItem kMenuItems[] = {
    {17, 27, "<F1> Solospiel", kBlack, false},
    {18, 27, "<F2> Zwei Spieler (seriell)", kBlack, false},
    {19, 27, "<F3> Multiplayer (IPX-Netz)", kBlack, false},
    {20, 27, "<F4> Namen neu/ändern", kLightGrey, true},
    {21, 27, "<F5> Hall of Fame", kLightGrey, false},
    {22, 27, "<F6> Hilfe", kLightGrey, false},
    {23, 27, "<F7> Credits", kLightGrey, false},
    {24, 26, "<ESC> Ende", kLightGrey, false},
};

// Every cell of an item: its glyphs, its colour on black and its blink.
void ExpectItems(const Terminal& t, bool nameEntered) {
  for (const MenuItem& item : kMenuItems) {
    SCOPED_TRACE(item.text);
    EXPECT_EQ(t.Text(item.row, item.column, Glyphs(item.text)), item.text);
    const int colour = nameEntered ? kLightGrey : item.colourBeforeName;
    const bool blink = !nameEntered && item.blinkBeforeName;
    for (int column = item.column; column < item.column + 10; ++column) {
      const Cell cell = t.At(column, item.row);
      EXPECT_EQ(cell.foreground.Cga(), colour) << "column " << column;
      EXPECT_EQ(cell.background.Cga(), kBlack) << "column " << column;
      EXPECT_EQ(cell.blink, blink) << "column " << column;
    }
  }
}

void ExpectTitle(const Terminal& t) {
  EXPECT_EQ(t.Text(1, 37, 6), "tremix");
  EXPECT_EQ(t.Text(2, 35, 9), "quintbyte");
  EXPECT_EQ(t.At(37, 1).foreground.Cga(), kWhite);
  // The word picture, yellow on rows 4 to 12 from column 18 on.
  int stars = 0;
  for (int row = 4; row <= 12; ++row) {
    EXPECT_EQ(t.Text(row, 1, 17), std::string(17, ' ')) << "row " << row;
    for (int column = 18; column <= kColumns; ++column) {
      const Cell cell = t.At(column, row);
      if (cell.glyph != U'*') continue;
      ++stars;
      EXPECT_EQ(cell.foreground.Cga(), kYellow) << column << "," << row;
    }
  }
  EXPECT_GT(stars, 50);
  // The red band across row 14 with the subtitle blinking white on it.
  EXPECT_EQ(t.Text(14, 36, 8), "Vuvav 3O");
  for (int column : {1, 20, 36, 43, 80}) {
    EXPECT_EQ(t.At(column, 14).background.Cga(), kRed) << "column " << column;
  }
  EXPECT_TRUE(t.At(36, 14).blink);
  EXPECT_EQ(t.At(36, 14).foreground.Cga(), kWhite);
}

class MenuInTerminal : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(MenuInTerminal, TitleMenuNameHelpAndFarewell) {
  Terminal t(Options().Kind(GetParam()));
  ASSERT_TRUE(WaitForMenu(t, kFirstMenu));
  if (GetParam() == TerminalKind::kKitty) {
    EXPECT_EQ(t.KittyFlags(), 27);
  }
  ExpectTitle(t);
  ExpectItems(t, false);
  EXPECT_EQ(t.Text(20, 49, 2), "[]");
  EXPECT_EQ(t.At(49, 20).foreground.Cga(), kCyan);

  // A name with an umlaut and a capital, and a typing error taken back.
  t.Tap(Key::kF4);
  ASSERT_TRUE(WaitForText(t, 1, 1, "Ihr Name?: __________"));
  t.Type("Jürgenx");
  t.Tap(Key::kBackspace);
  t.Tap(Key::kEnter);
  ASSERT_TRUE(WaitForMenu(t));
  ASSERT_TRUE(WaitForText(t, 20, 49, "[Jürgen]"));
  for (int column = 49; column <= 56; ++column) EXPECT_EQ(t.At(column, 20).foreground.Cga(), kCyan);
  EXPECT_EQ(t.Text(20, 57, 1), " ");
  ExpectTitle(t);
  ExpectItems(t, true);

  // Help, typed out once with its clicks; every other key is ignored there.
  t.Tap(Key::kF6);
  ASSERT_TRUE(WaitForText(t, 25, 29, "mit <ESC> zum Hauptmenu", 40s));
  EXPECT_EQ(t.Text(1), "An die Bodenkontrollstation ASTRION -stop- 15 Raumschiffe im Weltall vermißt    ");
  EXPECT_EQ(t.Text(22, 1, 9), "ACHTUNG: ");
  const struct { int row; int colour; bool blink; } kHelpRows[] = {
      {1, kRed, true}, {4, kYellow, false}, {14, kGreen, false}, {22, kGreen, true}, {25, kLightGrey, false},
  };
  for (const auto& row : kHelpRows) {
    EXPECT_EQ(t.At(29, row.row).foreground.Cga(), row.colour) << "row " << row.row;
    EXPECT_EQ(t.At(29, row.row).blink, row.blink) << "row " << row.row;
  }
  t.Tap(Key::kF1);
  t.Tap(Key::kSpace);
  t.WaitFor([] { return false; }, 200ms);
  EXPECT_EQ(t.Text(25, 29, 23), "mit <ESC> zum Hauptmenu") << t.Dump();
  t.Tap(Key::kEsc);
  ASSERT_TRUE(WaitForMenu(t));
  EXPECT_EQ(t.Text(20, 49, 8), "[Jürgen]");

  t.Tap(Key::kEsc);
  const auto status = t.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << t.Dump();
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(t.Text(1), "Tschüssi dann, bis die Tage..." + std::string(50, ' '));
  std::string below;
  for (int row = 2; row <= kRows; ++row) below += t.Text(row);
  EXPECT_EQ(below, std::string(24 * 80, ' ')) << t.Dump();
  // The shell's prompt starts on a fresh line below the farewell.
  EXPECT_EQ(t.CursorRow(), 2);
  EXPECT_EQ(t.CursorColumn(), 1);
  ExpectModesRestored(t);
  EXPECT_EQ(t.ErrorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, MenuInTerminal,
                         ::testing::Values(TerminalKind::kKitty, TerminalKind::kLegacy), KindName);

// With COLORTERM=truecolor the PC's colours arrive as their exact VGA values.
TEST(MenuColours, TrueColourTerminalGetsVgaValues) {
  Terminal t(Options().ColourTerm("truecolor"));
  ASSERT_TRUE(WaitForMenu(t, kFirstMenu));
  const struct { int column, row; Colour::Kind kind; int foreground, background; } kCells[] = {
      {49, 20, Colour::Kind::kRgb, kCyan, kBlack},
      {36, 14, Colour::Kind::kRgb, kWhite, kRed},
      {37, 1, Colour::Kind::kRgb, kWhite, kBlack},
  };
  for (const auto& c : kCells) {
    const Cell cell = t.At(c.column, c.row);
    EXPECT_EQ(cell.foreground.kind, c.kind) << c.column << "," << c.row;
    EXPECT_EQ(cell.foreground.Cga(), c.foreground) << c.column << "," << c.row;
    EXPECT_EQ(cell.background.Cga(), c.background) << c.column << "," << c.row;
  }
  t.Tap(Key::kEsc);
  EXPECT_EQ(t.WaitForExit(5s), 0);
}

}  // namespace
}  // namespace astrion::e2e
