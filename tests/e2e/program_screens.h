// What the tests wait for on the program's screens, and the few steps that
// many of them take (reaching the menu, entering a name, starting a game).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cube_search.h"
#include "terminal_harness.h"

namespace astrion::e2e {

// The PC's colours.
enum Cga : int {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
  kLightGrey = 7, kDarkGrey = 8, kYellow = 14, kWhite = 15,
};

// The first title plays its animation for about 6.2 s before the menu stands.
inline constexpr Millis kFirstMenu{20s};

inline bool MenuShown(const Terminal& t) {
  return t.Text(24, 26, 10) == "<ESC> Ende" && t.Text(21, 27, 17) == "<F5> Hall of Fame";
}

inline ::testing::AssertionResult WaitForMenu(Terminal& t, Millis timeout = 10s) {
  if (t.WaitFor([&] { return MenuShown(t); }, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no main menu; the screen:\n" << t.Dump();
}

inline ::testing::AssertionResult WaitForText(Terminal& t, int row, int column, const std::string& text,
                                              Millis timeout = 10s) {
  if (t.WaitForText(row, column, text, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no \"" << text << "\" at column " << column << ", row " << row
                                       << "; the screen:\n" << t.Dump();
}

// F4, the name and Enter; back at the menu with the name in its brackets.
inline ::testing::AssertionResult EnterName(Terminal& t, const std::string& name) {
  t.Tap(Key::kF4);
  if (auto shown = WaitForText(t, 1, 1, "Ihr Name?: "); !shown) return shown;
  t.Type(name);
  t.Tap(Key::kEnter);
  if (auto menu = WaitForMenu(t); !menu) return menu;
  return WaitForText(t, 20, 49, "[" + name + "]");
}

// F2, the answer to whether this machine is the server (`role`: "j" or
// "n") and port 1.
inline ::testing::AssertionResult AnswerSetUp(Terminal& t, const char* role) {
  t.Tap(Key::kF2);
  if (auto shown = WaitForText(t, 1, 1, "Ist dieser Rechner der Server (J/N)? "); !shown) return shown;
  t.Type(role);
  if (auto shown = WaitForText(t, 2, 1, "Über welchen ComPort verläuft die Verbindung (1-1)? "); !shown) return shown;
  t.Type("1");
  return ::testing::AssertionSuccess();
}

inline bool GameScreenShown(const Terminal& t) {
  return t.Text(1, 1, 25) == "   Astrion Vuvav 3O V1.04" && t.Text(25, 19, 13) == "<CTRL>: Suche";
}

// The status line "Suchkoordinaten (x:y:z): x:y:z" of the game screen.
inline std::string Coordinates(int x, int y, int z) {
  return "Suchkoordinaten (x:y:z): " + std::to_string(x) + ":" + std::to_string(y) + ":" +
         std::to_string(z);
}

// Screen position of cell (x, y, z) in each view of the game screen.
struct Place { int column, row; };
inline Place InView0(CellAt c) { return {3 + 2 * c.x, 5 + c.y}; }
inline Place InView1(CellAt c) { return {30 + 2 * c.x, 5 + c.z}; }
inline Place InView2(CellAt c) { return {57 + 2 * c.z, 5 + c.y}; }

// Steers the cursor to `target` with view 0 active, and waits for it there.
// The keyboard's queue is bounded, like a typist's lead over a busy program:
// it waits after every few keys, or, paced, after every key, as a two-player
// game reads one keyboard byte per pass and a pass lasts up to the link's
// read bound.
inline ::testing::AssertionResult MoveTo(Terminal& t, CellAt& cursor, CellAt target, bool paced = false) {
  constexpr int kKeysAhead = 6;
  int sent = 0;
  const auto step = [&](Key key, int& coordinate, int by) -> ::testing::AssertionResult {
    t.Tap(key);
    coordinate += by;
    if (!paced && ++sent % kKeysAhead != 0) return ::testing::AssertionSuccess();
    return WaitForText(t, 17, 1, Coordinates(cursor.x, cursor.y, cursor.z));
  };
  const struct { int CellAt::*axis; Key up, down; } kAxes[] = {
      {&CellAt::x, Key::kRight, Key::kLeft}, {&CellAt::y, Key::kDown, Key::kUp}, {&CellAt::z, Key::kPageUp, Key::kPageDown},
  };
  for (const auto& axis : kAxes) {
    int& at = cursor.*axis.axis;
    const int to = target.*axis.axis;
    while (at != to) {
      if (auto moved = step(at < to ? axis.up : axis.down, at, at < to ? 1 : -1); !moved) return moved;
    }
  }
  return WaitForText(t, 17, 1, Coordinates(cursor.x, cursor.y, cursor.z));
}

inline int Distance(CellAt a, CellAt b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z); }

// The glyph of a probe's result, as a count or CubeSearch::kFoundShip.
inline int ResultOf(char32_t glyph) {
  if (glyph == U'☺') return CubeSearch::kFoundShip;
  return glyph <= U'9' ? static_cast<int>(glyph - U'0') : static_cast<int>(glyph - U'A') + 10;
}

inline bool IsProbeResult(char32_t glyph) {
  return (glyph >= U'0' && glyph <= U'9') || (glyph >= U'A' && glyph <= U'F') || glyph == U'☺';
}

inline constexpr const char* kHallOfFameTitle = "                 Hall of Fame                  ";

// From a two-player game with ESC: the hall of fame, then the menu.
inline ::testing::AssertionResult LeaveToMenu(Terminal& t) {
  t.Tap(Key::kEsc);
  if (auto shown = WaitForText(t, 1, 17, kHallOfFameTitle); !shown) return shown;
  t.Tap(Key::kEsc);
  return WaitForMenu(t);
}

// Finds all of `ships`, the nearest to the cursor first, each noted in
// `sees`; after each but the last, waits for the count of ships found.
inline ::testing::AssertionResult FindEveryShip(Terminal& t, CellAt& cursor, std::vector<CellAt> ships,
                                                CubeSearch& sees) {
  for (std::size_t i = 0; i < ships.size(); ++i) {
    const CellAt from = cursor;
    std::sort(ships.begin() + static_cast<std::ptrdiff_t>(i), ships.end(),
              [&](CellAt a, CellAt b) { return Distance(from, a) < Distance(from, b); });
    if (auto moved = MoveTo(t, cursor, ships[i], true); !moved) return moved;
    t.Tap(Key::kEnter);
    sees.Record(cursor, CubeSearch::kFoundShip);
    if (i + 1 == ships.size()) break;
    if (auto found = WaitForText(t, 18, 1, "gefundene Raumschiffe: " + std::to_string(i + 1) + " ", 10s); !found) {
      return found;
    }
  }
  return ::testing::AssertionSuccess();
}

// Whether the program left the terminal as it found it.
inline void ExpectModesRestored(const Terminal& t) {
  EXPECT_EQ(t.KittyFlags(), 0) << "keyboard flags left pushed";
  if (t.Kind() == TerminalKind::kKitty) {
    EXPECT_GE(t.KittyPops(), t.KittyPushes());
  } else {
    EXPECT_EQ(t.KittyPushes(), 0) << "flags pushed on a terminal that never said it could";
  }
  EXPECT_FALSE(t.AlternateScreen());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_FALSE(t.SynchronizedUpdateOpen());
}

inline const char* KindName(const ::testing::TestParamInfo<TerminalKind>& info) {
  return info.param == TerminalKind::kKitty ? "Kitty" : "Legacy";
}

// In failure messages, by name rather than as bytes.
inline void PrintTo(TerminalKind kind, std::ostream* out) {
  *out << (kind == TerminalKind::kKitty ? "Kitty" : "Legacy");
}

}  // namespace astrion::e2e
