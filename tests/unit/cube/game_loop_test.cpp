/*
 * Checks how the game answers keys, first through HandleGameKey alone and then through whole runs
 * of GameLoop. The key tests store a scan code in the run and call the handler directly. The loop
 * tests queue their taps before the call, because GameLoop returns only when the game is over. The
 * two-player fixture adds a virtual cable: the peer's bytes go in at side B, and what the run sent
 * is read at side A.
 */
#include "cube/game_loop.h"

#include <gtest/gtest.h>

#include "cube_fixture.h"
#include "platform/scan_codes.h"
#include "link/com_driver.h"
#include "platform/cp437.h"

namespace astrion {
namespace {

class GameKeysTest : public CubeTest {
 protected:
  void Press(ScanCode key) {
    run.flow.KeyCode = key;
    HandleGameKey(run);
  }
};

TEST_F(GameKeysTest, NavigationMovesTheAxisOfTheActiveViewAndStopsAtTheEdge) {
  struct Case {
    int view;
    Coordinates from;
    ScanCode key;
    Coordinates to;  // the same as `from` when the key would leave the cube
  };
  // The arrows move along the two axes a view shows, and PageUp and PageDown along the third: z in
  // the x,y-view, y in the x,z-view, x in the z,y-view. From (4, 4, 4) there is room on every
  // side; the other rows push against an edge at 0 or 9.
  constexpr Case kCases[] = {
      // x,y-view
      {0, {4, 4, 4}, scan::kRight, {5, 4, 4}},
      {0, {4, 4, 4}, scan::kLeft, {3, 4, 4}},
      {0, {4, 4, 4}, scan::kDown, {4, 5, 4}},
      {0, {4, 4, 4}, scan::kUp, {4, 3, 4}},
      {0, {4, 4, 4}, scan::kPageUp, {4, 4, 5}},
      {0, {4, 4, 4}, scan::kPageDown, {4, 4, 3}},
      {0, {0, 0, 0}, scan::kLeft, {0, 0, 0}},
      {0, {0, 0, 0}, scan::kUp, {0, 0, 0}},
      {0, {0, 0, 0}, scan::kPageDown, {0, 0, 0}},
      {0, {9, 9, 9}, scan::kRight, {9, 9, 9}},
      {0, {9, 9, 9}, scan::kDown, {9, 9, 9}},
      {0, {9, 9, 9}, scan::kPageUp, {9, 9, 9}},
      // x,z-view
      {1, {4, 4, 4}, scan::kRight, {5, 4, 4}},
      {1, {4, 4, 4}, scan::kLeft, {3, 4, 4}},
      {1, {4, 4, 4}, scan::kDown, {4, 4, 5}},
      {1, {4, 4, 4}, scan::kUp, {4, 4, 3}},
      {1, {4, 4, 4}, scan::kPageUp, {4, 5, 4}},
      {1, {4, 4, 4}, scan::kPageDown, {4, 3, 4}},
      {1, {0, 0, 9}, scan::kDown, {0, 0, 9}},
      {1, {0, 0, 0}, scan::kPageDown, {0, 0, 0}},
      // z,y-view
      {2, {4, 4, 4}, scan::kRight, {4, 4, 5}},
      {2, {4, 4, 4}, scan::kLeft, {4, 4, 3}},
      {2, {4, 4, 4}, scan::kDown, {4, 5, 4}},
      {2, {4, 4, 4}, scan::kUp, {4, 3, 4}},
      {2, {4, 4, 4}, scan::kPageUp, {5, 4, 4}},
      {2, {4, 4, 4}, scan::kPageDown, {3, 4, 4}},
      {2, {0, 0, 9}, scan::kRight, {0, 0, 9}},
      {2, {9, 0, 0}, scan::kPageUp, {9, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "view " << c.view << ", key " << int{c.key} << ", from "
                                      << c.from.x << c.from.y << c.from.z);
    run.cube.ViewPlane = static_cast<std::int16_t>(c.view);
    CursorAt(c.from);
    const std::uint64_t before = vm.screen.Revision();
    Press(c.key);
    EXPECT_EQ(run.cube.Cursor.x, c.to.x);
    EXPECT_EQ(run.cube.Cursor.y, c.to.y);
    EXPECT_EQ(run.cube.Cursor.z, c.to.z);
    const bool moved = c.to.x != c.from.x || c.to.y != c.from.y || c.to.z != c.from.z;
    EXPECT_EQ(vm.screen.Revision() != before, moved) << "a redraw exactly when the cursor moved";
  }
}

TEST_F(GameKeysTest, AMoveRedrawsTheTitlesAndUpdatesTheProgress) {
  Shown({9, 9, 9}) = CellMarker;
  // Five results and the marker make six known cells of 1000, which rounds to 1 %; five alone
  // would round to 0.
  for (int cell = 0; cell < 5; ++cell) run.cube.SectorGrid[static_cast<std::size_t>(cell)] = '1';
  Press(scan::kRight);
  EXPECT_EQ(vm.Text(57, 3, 19), "z,y-Ebene bei x = 1");
  EXPECT_EQ(run.counters.MyProgress, 1);
}

TEST_F(GameKeysTest, SpaceCyclesTheActiveViewThroughAllThree) {
  // A cell beside the cursor cell of each view, which keeps the view's ground.
  constexpr int kProbeColumns[] = {5, 32, 59};
  for (const int expected : {1, 2, 0}) {
    Press(scan::kSpace);
    EXPECT_EQ(run.cube.ViewPlane, expected);
    for (int view = 0; view < 3; ++view) {
      EXPECT_EQ(vm.screen.At(kProbeColumns[view], 5).Background(), view == expected ? 6 : 0)
          << "view " << view << " with " << expected << " active";
    }
  }
}

TEST_F(GameKeysTest, CtrlProbesAndAltTogglesThenBothRedrawWithTheNewProgress) {
  Ships({{9, 9, 9}});
  Press(scan::kCtrl);
  EXPECT_EQ(Shown({0, 0, 0}), '1');
  EXPECT_EQ(vm.Text(40, 17, 20), Cp437("gemachte Suchzüge: 1").View());

  // The probe saw a ship and so left its rays unmarked: this cell, though on the +y ray, is still
  // unprobed, and the first Alt sets a marker. Two known cells of 1000 still round to 0 %.
  CursorAt({0, 5, 0});
  Press(scan::kAlt);
  EXPECT_EQ(Shown({0, 5, 0}), CellMarker);
  EXPECT_EQ(run.counters.MyProgress, 0);
  Press(scan::kAlt);
  EXPECT_EQ(Shown({0, 5, 0}), CellUnprobed);
}

TEST_F(GameKeysTest, OtherKeysChangeNothing) {
  for (const ScanCode key : {scan::kNone, scan::kEsc, scan::kEnter, scan::kTab, scan::kF1, scan::kEnd}) {
    const CubeState before = run.cube;
    // The grid alone would not show a needless redraw, so the screen's revision is compared as
    // well.
    const std::uint64_t revision = vm.screen.Revision();
    Press(key);
    EXPECT_EQ(run.cube.SectorGrid, before.SectorGrid) << int{key};
    EXPECT_EQ(vm.screen.Revision(), revision) << int{key};
    EXPECT_EQ(run.counters.MyMoves, 0) << int{key};
  }
}

TEST_F(GameKeysTest, TheGameIsOverOnEscOrWhenEitherSideFoundEveryShip) {
  run.cube.ShipCount = 15;
  EXPECT_FALSE(GameIsOver(run));
  run.flow.KeyCode = scan::kEsc;
  EXPECT_TRUE(GameIsOver(run));
  // Each condition is undone before the next is tried: the key goes back to none here and the own
  // count to 14 below, or the earlier one would still end the game.
  run.flow.KeyCode = scan::kNone;
  run.counters.MyShipsFound = 15;
  EXPECT_TRUE(GameIsOver(run));
  run.counters.MyShipsFound = 14;
  run.counters.PeerShipsFound = 15;
  EXPECT_TRUE(GameIsOver(run));
}


// Whole loops, with the keys from the player at the keyboard.
class GameLoopTest : public CubeTest {
 protected:
  testing::VirtualPlayer& Keys() { return vm.keys; }
};

TEST_F(GameLoopTest, ActsOnReleasedKeysUntilEsc) {
  // Seen from (1, 1, 0), where the probe happens, this ship is offset by 4, 4 and 5, which is on
  // no ray, hence the '0'.
  Ships({{5, 5, 5}});
  Keys().Tap(scan::kRight, true).Tap(scan::kDown, true).Tap(scan::kCtrl).Tap(scan::kSpace).Tap(scan::kEsc);
  GameLoop(run);
  EXPECT_EQ(run.cube.Cursor.x, 1);
  EXPECT_EQ(run.cube.Cursor.y, 1);
  EXPECT_EQ(Shown({1, 1, 0}), '0');
  EXPECT_EQ(run.counters.MyMoves, 1);
  EXPECT_EQ(run.cube.ViewPlane, 1);
  EXPECT_EQ(run.flow.KeyCode, scan::kEsc);
  EXPECT_TRUE(Keys().Finished());
}

TEST_F(GameLoopTest, EndsWithTheLastShipFound) {
  run.cube.ShipCount = 1;
  Ships({{0, 0, 0}});
  // Nothing after Ctrl: a loop that went on would wait for keys in vain.
  Keys().SetPatience(std::chrono::seconds(5));
  Keys().Tap(scan::kCtrl);
  GameLoop(run);
  EXPECT_EQ(run.counters.MyShipsFound, 1);
  // Ctrl is still the last key, so it was the ship count that ended the loop and not Esc.
  EXPECT_EQ(run.flow.KeyCode, scan::kCtrl);
}

class TwoPlayerGameLoopTest : public GameLoopTest {
 protected:
  TwoPlayerGameLoopTest() {
    vm.serial.Attach(1, &cable.A());
    DetectComPorts(run);
    run.link.SelectedPort = 1;
    InstallInt(run, 1);
    run.flow.LinkMode = true;
    run.flow.PeerName = ShortString("Bea");
    run.cube.ShipCount = 15;
  }
  // The body runs before the cable, the run and the machine are destroyed, so RemoveInt can still
  // use all three.
  ~TwoPlayerGameLoopTest() override { RemoveInt(run, 1); }

  void PeerSends(std::string_view bytes) {
    for (const char byte : bytes) cable.B().Send(static_cast<std::uint8_t>(byte), kWaitForever);
  }

  testing::VirtualCable cable{vm.time};
};

TEST_F(TwoPlayerGameLoopTest, PollsThePeerInEveryPassAndReportsMarkers) {
  PeerSends("#R*3\xF5#Z*9\xF5");
  Keys().Idle(100).Tap(scan::kAlt).Idle(100).Tap(scan::kEsc);
  GameLoop(run);
  EXPECT_EQ(run.counters.PeerShipsFound, 3);
  EXPECT_EQ(run.counters.PeerMoves, 9);
  EXPECT_EQ(Shown({0, 0, 0}), CellMarker);
  const std::string sent(cable.A().sent.begin(), cable.A().sent.end());
  // The whole stream is compared: the one marker sends three fields, and the idle passes around it
  // must add nothing.
  EXPECT_EQ(sent, "#R*0\xF5#F*0\xF5#Z*0\xF5");
  EXPECT_EQ(vm.Text(1, 20, 20), "Bea (Raumschiffe): 3");
}

TEST_F(TwoPlayerGameLoopTest, EscEndsTheGameAtOnceWhileThePeerKeepsSending) {
  // A field every 30 ms for 20 s: there is never a read bound without one.
  for (int n = 1; n <= 666; ++n) {
    // Field n goes out at n * 30 ms, the last at 19.98 s, long after Esc.
    vm.time.Schedule(Microseconds(30'000) * n, [this] { PeerSends("#Z*5\xF5"); });
  }
  Keys().Idle(500).Tap(scan::kEsc);
  GameLoop(run);
  EXPECT_EQ(run.flow.KeyCode, scan::kEsc);
  // Every field carries the same 5, so the result does not depend on how many were read before the
  // end.
  EXPECT_EQ(run.counters.PeerMoves, 5);
  // Pressed about 0.5 s in and held for 30 ms; the pass after its release ends the game.
  EXPECT_LT(vm.clock.Now(), Microseconds(700'000));
}

TEST_F(TwoPlayerGameLoopTest, EndsWhenThePeerHasFoundEveryShip) {
  PeerSends("#R*15\xF5");
  // No key is tapped, so only the peer's count reaching the ShipCount of 15 can end the loop, and
  // KeyCode stays at none.
  Keys().SetPatience(std::chrono::seconds(5));
  GameLoop(run);
  EXPECT_EQ(run.counters.PeerShipsFound, 15);
  EXPECT_EQ(run.flow.KeyCode, scan::kNone);
}

}  // namespace
}  // namespace astrion
