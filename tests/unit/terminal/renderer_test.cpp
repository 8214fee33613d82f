#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/vga/vga_clock.h"
#include "vterm_screen.h"

namespace astrion {
namespace {

using testing::VtermScreen;

// The ANSI palette index that shows each CGA text colour.
constexpr int kAnsiIndexOfCga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::string FrameOf(Renderer& renderer, const VideoMemory& screen, Microseconds now = {}) {
  std::string out;
  renderer.Frame(screen, out, now);
  return out;
}

// Every cell of video memory as the terminal shows it, and the cursor.
void ExpectTerminalShows(const VtermScreen& terminal, const VideoMemory& screen) {
  for (int row = 1; row <= VideoMemory::kRows; ++row) {
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
      const Cell cell = screen.At(column, row);
      const VTermScreenCell shown = terminal.CellAt(column, row);
      ASSERT_EQ(terminal.Glyph(column, row), kCp437Glyphs[cell.character]) << column << "," << row;
      ASSERT_EQ(VtermScreen::Index(shown.fg), kAnsiIndexOfCga[cell.TextColour()]) << column << "," << row;
      ASSERT_EQ(VtermScreen::Index(shown.bg), kAnsiIndexOfCga[cell.Background()]) << column << "," << row;
      ASSERT_EQ(shown.attrs.blink != 0, cell.Blinking()) << column << "," << row;
    }
  }
  EXPECT_EQ(terminal.CursorColumn(), screen.CursorColumn());
  EXPECT_EQ(terminal.CursorRow(), screen.CursorRow());
}

TEST(RendererTest, EveryCp437GlyphColourAndBlinkReachesTheTerminal) {
  VideoMemory screen;
  for (int byte = 0; byte < 256; ++byte) {
    // Every text colour on every background, blinking in turn.
    screen.SetTextColour((byte % 16) + (byte % 3 == 0 ? 128 : 0));
    screen.SetBackground((byte / 16) % 8);
    screen.WriteChar(static_cast<std::uint8_t>(byte));
  }
  screen.MoveCursor(10, 12);
  Renderer renderer(ColourMode::kAnsi16);
  VtermScreen terminal;
  terminal.Feed(FrameOf(renderer, screen));
  ExpectTerminalShows(terminal, screen);
  EXPECT_EQ(terminal.Glyph(2, 1), U'\u263A');   // 1
  EXPECT_EQ(terminal.Glyph(16, 1), U'\u263C');  // 15
  EXPECT_EQ(terminal.Glyph(6, 4), U'\u2321');   // 245
}

TEST(RendererTest, TrueColourUsesTheVgaPalette) {
  constexpr std::uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  VideoMemory screen;
  for (int colour = 0; colour < 16; ++colour) {
    screen.SetTextColour(colour);
    screen.SetBackground(7 - colour % 8);
    screen.WriteChar('X');
  }
  Renderer renderer(ColourMode::kTrueColour);
  VtermScreen terminal;
  terminal.Feed(FrameOf(renderer, screen));
  const auto rgb = [](const VTermColor& c) {
    return VTERM_COLOR_IS_RGB(&c) ? (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue
                                  : 0xFFFFFFFFu;
  };
  for (int colour = 0; colour < 16; ++colour) {
    const VTermScreenCell cell = terminal.CellAt(colour + 1, 1);
    EXPECT_EQ(rgb(cell.fg), kVga[colour]) << colour;
    EXPECT_EQ(rgb(cell.bg), kVga[7 - colour % 8]) << colour;
  }
}

TEST(RendererTest, Palette256UsesTheNearestFixedEntries) {
  // The cube's and grey ramp's entries nearest to the 16 VGA colours (brown
  // #AA5500 as 130 #AF5F00, light grey #AAAAAA as 248 #A8A8A8).
  constexpr int kExpected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  VideoMemory screen;
  for (int colour = 0; colour < 16; ++colour) {
    screen.SetTextColour(colour);
    screen.SetBackground(colour % 8);
    screen.WriteChar('X');
  }
  Renderer renderer(ColourMode::k256);
  VtermScreen terminal;
  terminal.Feed(FrameOf(renderer, screen));
  for (int colour = 0; colour < 16; ++colour) {
    const VTermScreenCell cell = terminal.CellAt(colour + 1, 1);
    EXPECT_EQ(VtermScreen::Index(cell.fg), kExpected[colour]) << colour;
    EXPECT_EQ(VtermScreen::Index(cell.bg), kExpected[colour % 8]) << colour;
  }
}

// The Linux console keeps the intensity of a bright colour for the normal
// colours after it; elsewhere the 90s colours need no reset.
TEST(RendererTest, IntensityIsSwitchedOffWhereTheTerminalKeepsIt) {
  VideoMemory screen;
  screen.SetTextColour(15);
  screen.WriteChar('A');
  screen.SetTextColour(0);
  screen.WriteChar('B');
  screen.SetTextColour(7);
  screen.WriteChar('C');
  Renderer console(TerminalFacts{ColourMode::kAnsi16, true, true, true});
  Renderer other(ColourMode::kAnsi16);
  const std::string consoleFrame = FrameOf(console, screen);
  const std::string otherFrame = FrameOf(other, screen);
  EXPECT_NE(consoleFrame.find("A\x1b[22;30mB"), std::string::npos) << consoleFrame;
  EXPECT_NE(consoleFrame.find("B\x1b[37mC"), std::string::npos) << consoleFrame;
  EXPECT_NE(otherFrame.find("A\x1b[30mB"), std::string::npos) << otherFrame;
  EXPECT_EQ(otherFrame.find("22;"), std::string::npos) << otherFrame;
}

// Where the terminal cannot blink, the presenter shows the blinking cells'
// glyphs and blanks in turn, all in one phase, and no SGR 5 is sent.
TEST(RendererTest, PresenterBlinksWhereTheTerminalDoesNot) {
  VideoMemory screen;
  screen.WriteText(std::string_view("Still "));
  screen.SetTextColour(14 + 128);
  screen.SetBackground(1);
  screen.WriteText(std::string_view("Suche"));
  Renderer renderer(TerminalFacts{ColourMode::kAnsi16, true, false, true});
  VtermScreen terminal;
  // The phases of the VGA's 70.086 Hz: 16 frames shown, from 0 to 228,291 us,
  // 16 hidden, and shown again from 456,582 us.
  const Microseconds start{0};
  const Microseconds hiddenFrom{228'291};
  const Microseconds shownAgain{456'582};
  EXPECT_FALSE(renderer.NextBlinkFlip(start).has_value()) << "nothing shown yet";
  terminal.Feed(FrameOf(renderer, screen, start));
  EXPECT_EQ(terminal.Glyph(7, 1), U'S');
  EXPECT_EQ(terminal.CellAt(7, 1).attrs.blink, 0u);
  ASSERT_EQ(renderer.NextBlinkFlip(Microseconds{100'000}), hiddenFrom);
  EXPECT_FALSE(renderer.BlinkDue(hiddenFrom - Microseconds{1}));
  EXPECT_TRUE(FrameOf(renderer, screen, hiddenFrom - Microseconds{1}).empty());

  ASSERT_TRUE(renderer.BlinkDue(hiddenFrom));
  ASSERT_EQ(renderer.NextBlinkFlip(hiddenFrom), shownAgain);
  const std::string hidden = FrameOf(renderer, screen, hiddenFrom);
  terminal.Feed(hidden);
  for (int column = 7; column <= 11; ++column) EXPECT_EQ(terminal.Glyph(column, 1), U' ') << column;
  EXPECT_EQ(terminal.Glyph(1, 1), U'S');
  EXPECT_EQ(VtermScreen::Index(terminal.CellAt(7, 1).bg), 4);  // the background stays
  EXPECT_EQ(hidden.find("5m"), std::string::npos) << hidden;
  // The five cells, not the screen.
  EXPECT_NE(hidden.find("     "), std::string::npos) << hidden;
  EXPECT_EQ(hidden.find("Still"), std::string::npos) << hidden;
  EXPECT_LT(hidden.size(), 60u) << hidden;

  EXPECT_FALSE(renderer.BlinkDue(shownAgain - Microseconds{1}));
  terminal.Feed(FrameOf(renderer, screen, shownAgain));
  EXPECT_EQ(terminal.Glyph(7, 1), U'S');
  EXPECT_EQ(terminal.Glyph(11, 1), U'e');

  // With no blinking cell left, no flip is due.
  screen.MoveCursor(7, 1);
  screen.SetTextColour(7);
  screen.WriteText(std::string_view("     "));
  FrameOf(renderer, screen, shownAgain);
  EXPECT_FALSE(renderer.NextBlinkFlip(shownAgain).has_value());

  // Elsewhere SGR 5, and no flips.
  VideoMemory blinking;
  blinking.SetTextColour(14 + 128);
  blinking.WriteChar('X');
  Renderer sgr(ColourMode::kAnsi16);
  EXPECT_NE(FrameOf(sgr, blinking).find(";5m"), std::string::npos);
  EXPECT_FALSE(sgr.NextBlinkFlip(start).has_value());
}

// In a locale of ISO 8859-1 the umlauts are its bytes, and the glyphs it
// lacks are their nearest ASCII.
TEST(RendererTest, Latin1LocaleGetsItsOwnBytesAndAsciiForTheRest) {
  VideoMemory screen;
  screen.WriteText(std::string_view("\x84ndern \xE1\xC4\xCD\xB3\x01\x0F\x19"));
  Renderer renderer(ColourMode::kAnsi16);
  renderer.SetGlyphEncoding(GlyphEncoding::ForCharacterSet("ISO-8859-1"));
  const std::string frame = FrameOf(renderer, screen);
  EXPECT_NE(frame.find("\xE4ndern \xDF-=|@*v"), std::string::npos) << frame;
  EXPECT_EQ(frame.find("\xC3"), std::string::npos) << "no UTF-8";

  renderer.SetGlyphEncoding(GlyphEncoding::ForCharacterSet("ANSI_X3.4-1968"));
  const std::string ascii = FrameOf(renderer, screen);
  EXPECT_NE(ascii.find("andern s-=|@*v"), std::string::npos) << ascii;
}

TEST(RendererTest, UnchangedScreenWritesNothingAndOneCellChangeOnlyAFewBytes) {
  VideoMemory screen;
  screen.SetBackground(1);
  screen.ClearScreen();
  screen.MoveCursor(30, 10);
  screen.WriteText(std::string_view("Z\xB3ge: 12"));
  Renderer renderer(ColourMode::kAnsi16);
  VtermScreen terminal;
  const std::string first = FrameOf(renderer, screen);
  terminal.Feed(first);
  EXPECT_TRUE(FrameOf(renderer, screen).empty());

  // The cursor moves one cell on, as in the game's sector view.
  screen.MoveCursor(35, 10);
  screen.SetTextColour(14);
  screen.WriteChar('3');
  const std::string change = FrameOf(renderer, screen);
  terminal.Feed(change);
  ExpectTerminalShows(terminal, screen);
  EXPECT_LT(change.size(), 60u) << change;
  EXPECT_GT(first.size(), 20 * change.size());
  // Inside one synchronized update, so that no half frame is ever seen.
  EXPECT_EQ(change.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_EQ(change.substr(change.size() - 8), "\x1b[?2026l");

  // Only the cursor moves: a move and nothing else.
  screen.MoveCursor(1, 1);
  const std::string move = FrameOf(renderer, screen);
  terminal.Feed(move);
  EXPECT_EQ(move, "\x1b[H");
  ExpectTerminalShows(terminal, screen);
}

// Where the terminal shows a frame only once it is complete, the cursor is
// not hidden for it; elsewhere it is, so that it never runs across the cells.
// Between frames it shows where video memory has it, as the VGA's cursor.
TEST(RendererTest, CursorIsHiddenDuringFramesUnlessUpdatesAreSynchronized) {
  VideoMemory screen;
  screen.WriteText(std::string_view("Sektor"));
  Renderer plain(ColourMode::kAnsi16);
  Renderer synchronized(ColourMode::kAnsi16);
  synchronized.SetSynchronizedUpdates(true);
  VtermScreen terminal;
  VtermScreen plainTerminal;
  plainTerminal.Feed(FrameOf(plain, screen));
  terminal.Feed(FrameOf(synchronized, screen));
  screen.MoveCursor(3, 1);
  screen.WriteChar('X');
  const std::string plainChange = FrameOf(plain, screen);
  const std::string synchronizedChange = FrameOf(synchronized, screen);
  terminal.Feed(synchronizedChange);
  plainTerminal.Feed(plainChange);
  ExpectTerminalShows(terminal, screen);
  for (const VtermScreen* shown : {&terminal, &plainTerminal}) {
    EXPECT_TRUE(shown->CursorVisible());
    EXPECT_EQ(shown->CursorColumn(), 4);
    EXPECT_EQ(shown->CursorRow(), 1);
  }
  EXPECT_NE(plainChange.find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(synchronizedChange.find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(synchronizedChange.rfind("\x1b[?2026h", 0), 0u);
}

// Random edits, each followed by a frame: the terminal must always show
// exactly what video memory holds, whichever moves the renderer chose.
TEST(RendererTest, FramesOfRandomEditsKeepTheTerminalExact) {
  std::mt19937 random(2026);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  VideoMemory screen;
  Renderer renderer(ColourMode::kAnsi16);
  VtermScreen terminal;
  for (int round = 0; round < 300; ++round) {
    const int edits = pick(1, 12);
    for (int e = 0; e < edits; ++e) {
      screen.MoveCursor(pick(1, 80), pick(1, 25));
      if (pick(0, 3) == 0) screen.SetTextColour(pick(0, 15) + (pick(0, 5) == 0 ? 128 : 0));
      if (pick(0, 5) == 0) screen.SetBackground(pick(0, 7));
      const int length = pick(1, 6);
      for (int i = 0; i < length; ++i) screen.WriteChar(static_cast<std::uint8_t>(pick(0, 255)));
    }
    if (pick(0, 40) == 0) screen.ClearScreen();
    terminal.Feed(FrameOf(renderer, screen));
    ExpectTerminalShows(terminal, screen);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The same where the presenter blinks, with the phase flipping between
// frames: blinking cells show their glyph or a blank, never SGR 5.
TEST(RendererTest, FramesOfRandomEditsKeepTheTerminalExactWhileThePresenterBlinks) {
  std::mt19937 random(1987);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  VideoMemory screen;
  Renderer renderer(TerminalFacts{ColourMode::kAnsi16, true, false, true});
  VtermScreen terminal;
  Microseconds now{0};
  for (int round = 0; round < 300; ++round) {
    const int edits = pick(0, 6);
    for (int e = 0; e < edits; ++e) {
      screen.MoveCursor(pick(1, 80), pick(1, 25));
      if (pick(0, 2) == 0) screen.SetTextColour(pick(0, 15) + (pick(0, 2) == 0 ? 128 : 0));
      if (pick(0, 5) == 0) screen.SetBackground(pick(0, 7));
      const int length = pick(1, 6);
      for (int i = 0; i < length; ++i) screen.WriteChar(static_cast<std::uint8_t>(pick(0, 255)));
    }
    // With nothing edited, frames of the next few phases look at the
    // blinking cells alone, repeating the bytes of earlier flips; they must
    // leave the terminal as exact as full ones.
    const int frames = edits == 0 ? 4 : 1;
    for (int f = 0; f < frames; ++f) {
      now += Microseconds{pick(0, 300'000)};
      std::string frame;
      if (edits == 0) {
        renderer.BlinkFrame(screen, frame, now);
      } else {
        renderer.Frame(screen, frame, now);
      }
      terminal.Feed(frame);
      const bool visible = vga::PhasesAt(now).blinkingTextShown;
      for (int row = 1; row <= VideoMemory::kRows; ++row) {
        for (int column = 1; column <= VideoMemory::kColumns; ++column) {
          const Cell cell = screen.At(column, row);
          const char32_t glyph = cell.Blinking() && !visible ? U' ' : kCp437Glyphs[cell.character];
          ASSERT_EQ(terminal.Glyph(column, row), glyph) << column << "," << row << " round " << round;
          const VTermScreenCell shown = terminal.CellAt(column, row);
          ASSERT_EQ(VtermScreen::Index(shown.bg), kAnsiIndexOfCga[cell.Background()]) << column << "," << row;
          ASSERT_EQ(shown.attrs.blink, 0u) << column << "," << row;
          if (glyph != U' ') {
            ASSERT_EQ(VtermScreen::Index(shown.fg), kAnsiIndexOfCga[cell.TextColour()]) << column << "," << row;
          }
        }
      }
      ASSERT_EQ(terminal.CursorColumn(), std::clamp(screen.CursorColumn(), 1, 80)) << "round " << round;
      ASSERT_EQ(terminal.CursorRow(), std::clamp(screen.CursorRow(), 1, 25)) << "round " << round;
    }
  }
}

TEST(RendererTest, SmallTerminalShowsANoticeUntilEnlarged) {
  VideoMemory screen;
  screen.WriteText(std::string_view("Astrion"));
  Renderer renderer(ColourMode::kAnsi16);
  renderer.SetTerminalSize(70, 25);
  VtermScreen small(70, 25);
  small.Feed(FrameOf(renderer, screen));
  EXPECT_EQ(small.Glyph(1, 1), U'B');  // the notice, not the game
  screen.WriteChar('!');
  EXPECT_TRUE(FrameOf(renderer, screen).empty());

  renderer.SetTerminalSize(80, 25);
  VtermScreen large(80, 25);
  large.Feed(FrameOf(renderer, screen));
  ExpectTerminalShows(large, screen);
}

// A row of the terminal as text, trailing blanks dropped.
std::u32string RowText(const VtermScreen& terminal, int row, int columns) {
  std::u32string text;
  for (int column = 1; column <= columns; ++column) text += terminal.Glyph(column, row);
  return text.substr(0, text.find_last_not_of(U' ') + 1);
}

// The notice wraps at blanks to the terminal's width, as far as its rows go.
TEST(RendererTest, TheNoticeWrapsToTheTerminal) {
  const std::u32string notice =
      U"Bitte das Terminal auf mindestens 80 \u00D7 25 Zeichen vergr\u00F6\u00DFern oder das Spiel mit --window "
      U"im eigenen Fenster starten. Enter statt <CTRL>: Suche, Tab statt <ALT>: Marker, Alt+1..7 statt F1..F7.";
  const struct {
    int columns, rows;
    bool whole;  // all of it fits
  } sizes[] = {{58, 17, true}, {20, 10, false}, {79, 25, true}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.columns);
    VideoMemory screen;
    Renderer renderer(ColourMode::kAnsi16);
    renderer.SetNotice(notice);
    renderer.SetTerminalSize(size.columns, size.rows);
    VtermScreen terminal(size.columns, size.rows);
    terminal.Feed(FrameOf(renderer, screen));
    std::u32string joined;
    for (int row = 1; row <= size.rows; ++row) {
      const std::u32string line = RowText(terminal, row, size.columns);
      if (line.empty()) break;
      EXPECT_NE(line.front(), U' ');
      joined += (joined.empty() ? U"" : U" ") + line;
    }
    if (size.whole) {
      EXPECT_EQ(joined, notice);
    } else {
      EXPECT_EQ(notice.substr(0, joined.size()), joined);
      EXPECT_GT(joined.size(), std::size_t{150});
    }
  }
}

// Below the game's 25 rows, where there is room, the hint; the end wipes it.
TEST(RendererTest, TheHintShowsBelowTheGameWhereTheTerminalIsTaller) {
  VideoMemory screen;
  screen.WriteText(std::string_view("Astrion"));
  for (const int rows : {25, 30}) {
    SCOPED_TRACE(rows);
    Renderer renderer(ColourMode::kAnsi16);
    renderer.SetHint(U"Enter statt <CTRL>: Suche");
    renderer.SetTerminalSize(100, rows);
    VtermScreen terminal(100, rows);
    terminal.Feed(FrameOf(renderer, screen));
    ExpectTerminalShows(terminal, screen);
    if (rows > 25) {
      EXPECT_EQ(RowText(terminal, 26, 100), U"Enter statt <CTRL>: Suche");
      std::string restore;
      renderer.AppendRestore(screen, Renderer::End::kAfterCursor, restore);
      terminal.Feed(restore);
      EXPECT_EQ(RowText(terminal, 26, 100), U"");
    }
  }
}

// Where the basic palette is the terminal's own, its colour 3 is a yellow
// like the cursor's: brown takes magenta; the yellow stays bright yellow.
TEST(RendererTest, BrownTakesMagentaWhereThePaletteIsTheTerminals) {
  VideoMemory screen;
  screen.SetTextColour(7);
  screen.SetBackground(6);
  screen.WriteChar('.');
  screen.SetTextColour(14);
  screen.SetBackground(1);
  screen.WriteChar('C');
  screen.SetTextColour(6);
  screen.SetBackground(0);
  screen.WriteChar('b');
  Renderer renderer(TerminalFacts{ColourMode::kAnsi16, false, false, false});
  VtermScreen terminal;
  terminal.Feed(FrameOf(renderer, screen));
  EXPECT_EQ(VtermScreen::Index(terminal.CellAt(1, 1).bg), 5);
  EXPECT_EQ(VtermScreen::Index(terminal.CellAt(2, 1).fg), 11);
  EXPECT_EQ(VtermScreen::Index(terminal.CellAt(3, 1).fg), 5);
}

TEST(RendererTest, ResizeRepaintsEverything) {
  VideoMemory screen;
  screen.SetBackground(4);
  screen.ClearScreen();
  Renderer renderer(ColourMode::kAnsi16);
  renderer.SetTerminalSize(80, 25);
  EXPECT_FALSE(FrameOf(renderer, screen).empty());
  renderer.SetTerminalSize(100, 30);
  // A terminal that lost its content (reflowed, cleared) gets every cell again.
  VtermScreen terminal(100, 30);
  terminal.Feed(FrameOf(renderer, screen));
  ExpectTerminalShows(terminal, screen);
}

// The prompt that follows the program starts on a fresh line in default
// colours: below the cursor after the program's own end, below the last row
// written after a signal or an error.
TEST(RendererTest, RestoreEndsWithAFreshLineInDefaultColours) {
  VideoMemory screen;
  screen.SetTextColour(12);
  screen.SetBackground(1);
  screen.MoveCursor(5, 3);
  screen.WriteText(std::string_view("Tsch\x81ss"));
  screen.MoveCursor(1, 12);
  screen.WriteText(std::string_view("Z\x81ge"));
  screen.MoveCursor(12, 3);
  const struct {
    const char* name;
    Renderer::End end;
    int promptRow;
  } cases[] = {
      {"after the cursor", Renderer::End::kAfterCursor, 4},
      {"below the last row", Renderer::End::kBelowLastRow, 13},
  };
  for (const auto& c : cases) {
    Renderer renderer(ColourMode::kAnsi16);
    VtermScreen terminal;
    terminal.Feed(FrameOf(renderer, screen));
    std::string restore;
    renderer.AppendRestore(screen, c.end, restore);
    EXPECT_NE(restore.find("\x1b[0m"), std::string::npos) << c.name;
    terminal.Feed(restore);
    EXPECT_EQ(terminal.CursorColumn(), 1) << c.name;
    EXPECT_EQ(terminal.CursorRow(), c.promptRow) << c.name;
    terminal.Feed("x");
    const VTermScreenCell typed = terminal.CellAt(1, c.promptRow);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&typed.fg)) << c.name;
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&typed.bg)) << c.name;
    EXPECT_EQ(terminal.Glyph(5, 3), U'T') << c.name;
  }

  // On the bottom row the line break scrolls, as after a DOS program.
  screen.MoveCursor(1, 25);
  screen.WriteText(std::string_view("Ende"));
  Renderer renderer(ColourMode::kAnsi16);
  VtermScreen bottom;
  bottom.Feed(FrameOf(renderer, screen));
  std::string restore;
  renderer.AppendRestore(screen, Renderer::End::kAfterCursor, restore);
  bottom.Feed(restore);
  bottom.Feed("y");
  EXPECT_EQ(bottom.Glyph(1, 25), U'y');
  EXPECT_EQ(bottom.Glyph(5, 2), U'T');  // scrolled up by one line
}

}  // namespace
}  // namespace astrion
