/*
 * Checks ProbeBuoy on cubes built by hand: a test fills the shown and hidden grids, places the
 * cursor, probes, and compares the cells, the counters and the speaker's log. A ship under the
 * cursor is found with a sweep of tones. Otherwise the ships sighted along the rays are counted
 * into the cell, with a beep for each, and a count of zero marks the rays. Virtual time moves only
 * in waits, so times can be compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cube_fixture.h"

namespace astrion {
namespace {

using std::chrono::milliseconds;
using testing::ToneChange;

class ProbeTest : public CubeTest {
 protected:
  // Ships one step from the centre (5, 5, 5) along the first n of these rays.
  static std::vector<Coordinates> AroundTheCentre(int n) {
    // Fifteen different directions, so no ship stands in another's shadow and n ships give n
    // sightings. The table also limits n to 15.
    constexpr Coordinates kSteps[] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},  {0, -1, 0}, {0, 0, 1},
                                      {0, 0, -1}, {1, 1, 0},  {-1, -1, 0}, {1, 0, 1}, {0, 1, 1},
                                      {1, 1, 1},  {-1, -1, -1}, {1, -1, 1}, {-1, 1, -1}, {0, -1, 1}};
    std::vector<Coordinates> ships;
    for (int i = 0; i < n; ++i) {
      ships.push_back({5 + kSteps[i].x, 5 + kSteps[i].y, 5 + kSteps[i].z});
    }
    return ships;
  }
};

TEST_F(ProbeTest, CountsTheFirstShipOnEachRay) {
  struct Case {
    const char* name;
    std::vector<Coordinates> ships;
    Coordinates probe;
    std::uint8_t result;
  };
  const Case kCases[] = {
      // From the corner only the seven rays without a negative component exist.
      {"corner's seven rays",
       {{9, 0, 0}, {0, 9, 0}, {0, 0, 9}, {9, 9, 0}, {9, 0, 9}, {0, 9, 9}, {9, 9, 9}},
       {0, 0, 0},
       '7'},
      {"second ship in the shadow", {{5, 0, 0}, {7, 0, 0}}, {0, 0, 0}, '1'},
      {"ship on no ray", {{1, 2, 0}, {2, 9, 5}}, {0, 0, 0}, '0'},
      {"rays leave the cube at the far corner", {{8, 9, 9}, {9, 9, 0}, {0, 0, 0}}, {9, 9, 9}, '3'},
      {"ten sightings", AroundTheCentre(10), {5, 5, 5}, 'A'},
      {"fifteen sightings", AroundTheCentre(15), {5, 5, 5}, 'F'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Several cases probe (0, 0, 0), and a cell that shows a result is not probed again, so both
    // grids must be refilled. The log and the counters are cleared because they are compared with
    // exact figures.
    run.cube.SectorGrid.fill(CellUnprobed);
    run.cube.ShipGrid.fill(kNoShip);
    for (const Coordinates& ship : c.ships) Hidden(ship) = kShip;
    vm.speaker.changes.clear();
    run.counters = {};
    CursorAt(c.probe);

    ProbeBuoy(run);

    EXPECT_EQ(Shown(c.probe), c.result);
    // Results above nine go on with letters: 'A' gives 0 + 10 and 'F' gives 5 + 10 = 15.
    const int seen = c.result <= '9' ? c.result - '0' : c.result - 'A' + 10;
    EXPECT_EQ(run.cube.SightingCount, seen);
    EXPECT_EQ(vm.speaker.CountTones(220), seen);
    EXPECT_EQ(vm.speaker.CountStarts(), seen);
    EXPECT_EQ(run.counters.MyMoves, 1);
    EXPECT_EQ(run.counters.MyShipsFound, 0);
  }
}

TEST_F(ProbeTest, FoundAndMarkedShipsStillCountButParkedResultsDoNot) {
  Ships({{3, 0, 0}, {0, 4, 0}});
  // The player knows of both ships, yet each still adds one sighting, while the z axis adds none:
  // 1 + 1 gives '2'.
  Shown({3, 0, 0}) = CellFoundShip;
  Shown({0, 4, 0}) = CellMarker;
  // A result under a marker on the z axis is empty space to the buoy.
  Shown({0, 0, 2}) = CellMarker;
  Hidden({0, 0, 2}) = '0';
  CursorAt({0, 0, 0});
  ProbeBuoy(run);
  EXPECT_EQ(Shown({0, 0, 0}), '2');
}

TEST_F(ProbeTest, EachSightingBeeps100MsThenRests100Ms) {
  Ships({{9, 0, 0}, {0, 9, 0}});
  CursorAt({0, 0, 0});
  const auto start = vm.clock.Now();
  ProbeBuoy(run);
  const std::vector<ToneChange>& log = vm.speaker.changes;
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].hertz, 220);
  EXPECT_EQ(log[0].at, start);
  EXPECT_EQ(log[1].hertz, 0);
  EXPECT_EQ(log[1].at, start + milliseconds(100));
  EXPECT_EQ(log[2].hertz, 220);
  EXPECT_EQ(log[2].at, start + milliseconds(200));
  EXPECT_EQ(log[3].at, start + milliseconds(300));
  // The rest after the last beep is waited out too: 2 * (100 + 100) ms.
  EXPECT_EQ(vm.clock.Now(), start + milliseconds(400));
}

TEST_F(ProbeTest, ProbingAShipFindsItWithTheSweepAndMarksNothing) {
  Ships({{4, 4, 4}});
  CursorAt({4, 4, 4});
  const auto start = vm.clock.Now();
  ProbeBuoy(run);

  EXPECT_EQ(Shown({4, 4, 4}), CellFoundShip);
  EXPECT_EQ(Hidden({4, 4, 4}), kShip);
  EXPECT_EQ(run.counters.MyMoves, 1);
  EXPECT_EQ(run.counters.MyShipsFound, 1);
  EXPECT_EQ(CountShown(CellUnprobed), kCellCount - 1) << "a hit must not mark the rays";

  // 220 up to 320 and back down, each tone 10 ms then silence.
  std::vector<std::uint16_t> expected;
  for (int f = 220; f <= 320; ++f) expected.push_back(static_cast<std::uint16_t>(f));
  // The top tone is in both loops, so 320 is expected twice in a row: 101 + 101 = 202 tones.
  for (int f = 320; f >= 220; --f) expected.push_back(static_cast<std::uint16_t>(f));
  const std::vector<ToneChange>& log = vm.speaker.changes;
  ASSERT_EQ(log.size(), 2 * expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(log[2 * i].hertz, expected[i]) << "tone " << i;
    ASSERT_EQ(log[2 * i + 1].hertz, 0);
    ASSERT_EQ(log[2 * i + 1].at - log[2 * i].at, milliseconds(10));
  }
  // 202 tones of 10 ms fill the whole time, so there is no rest between them as there is between
  // sightings.
  EXPECT_EQ(vm.clock.Now() - start, milliseconds(2020));
}

TEST_F(ProbeTest, CellsThatShowWhatIsKnownAreNotProbedAgain) {
  struct Case {
    const char* name;
    std::uint8_t shown;
    std::uint8_t hidden;
  };
  constexpr Case kCases[] = {
      {"a result", '3', kNoShip},
      {"a found ship", CellFoundShip, kShip},
      {"a marker over a result", CellMarker, '3'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    run.cube.SectorGrid.fill(CellUnprobed);
    run.cube.ShipGrid.fill(kNoShip);
    // A ship right beside the cell: if the probe went ahead after all, it would sound a tone and
    // show up in the log.
    Ships({{2, 2, 3}});
    Shown({2, 2, 2}) = c.shown;
    Hidden({2, 2, 2}) = c.hidden;
    CursorAt({2, 2, 2});
    const CubeState before = run.cube;
    ProbeBuoy(run);
    EXPECT_EQ(run.cube.SectorGrid, before.SectorGrid);
    EXPECT_EQ(run.cube.ShipGrid, before.ShipGrid);
    EXPECT_EQ(run.counters.MyMoves, 0);
    EXPECT_TRUE(vm.speaker.changes.empty());
  }
}

TEST_F(ProbeTest, AMarkerOnAnUnprobedCellIsProbedThrough) {
  Ships({{1, 1, 1}, {1, 1, 5}});
  Shown({1, 1, 1}) = CellMarker;
  Shown({1, 1, 3}) = CellMarker;

  CursorAt({1, 1, 1});
  ProbeBuoy(run);
  EXPECT_EQ(Shown({1, 1, 1}), CellFoundShip) << "a marker does not protect a ship";

  CursorAt({1, 1, 3});
  // The ship just found two cells down the z axis still counts, and (1, 1, 5) is two cells up,
  // hence '2'.
  ProbeBuoy(run);
  EXPECT_EQ(Shown({1, 1, 3}), '2');
  EXPECT_EQ(run.counters.MyMoves, 2);
  EXPECT_EQ(run.counters.MyShipsFound, 1);
}

TEST_F(ProbeTest, SeeingNothingMarksEveryUnprobedCellOnTheRays) {
  // Known cells on the +x ray; the marking goes on past them to the edge.
  Shown({3, 0, 0}) = '2';
  // This cell shows a marker before the probe, which accounts for the + 1 in the marker count
  // below: 63 - 3 + 1 = 61.
  Shown({6, 0, 0}) = CellMarker;
  Hidden({6, 0, 0}) = '1';
  Shown({0, 0, 4}) = CellFoundShip;  // as if found earlier, now elsewhere
  CursorAt({0, 0, 0});
  ProbeBuoy(run);

  EXPECT_EQ(Shown({0, 0, 0}), '0');
  for (const Coordinates at : {Coordinates{1, 0, 0}, {2, 0, 0}, {4, 0, 0}, {9, 0, 0}, {0, 9, 0},
                               {0, 0, 5}, {4, 4, 0}, {9, 0, 9}, {0, 3, 3}, {9, 9, 9}}) {
    EXPECT_EQ(Shown(at), CellMarker) << at.x << at.y << at.z;
  }
  EXPECT_EQ(Shown({3, 0, 0}), '2');
  EXPECT_EQ(Hidden({6, 0, 0}), '1');
  EXPECT_EQ(Shown({0, 0, 4}), CellFoundShip);
  EXPECT_EQ(Shown({1, 2, 0}), CellUnprobed) << "off every ray";
  // Seven rays of nine cells each, three of them known before.
  EXPECT_EQ(CountShown(CellMarker), 7 * 9 - 3 + 1);
  // The probed cell is the one beyond the rays: 1000 - 63 - 1 = 936.
  EXPECT_EQ(CountShown(CellUnprobed), kCellCount - 7 * 9 - 1);
}

TEST_F(ProbeTest, TwoPlayersProbeOnlyInTheirTurnAndKeepItAfterAHit) {
  run.flow.LinkMode = true;
  // Next to the cell tried out of turn, so a probe there would be heard.
  Ships({{0, 0, 1}});

  run.flow.MyTurn = false;
  CursorAt({0, 0, 0});
  ProbeBuoy(run);
  EXPECT_EQ(Shown({0, 0, 0}), CellUnprobed);
  EXPECT_EQ(run.counters.MyMoves, 0);
  EXPECT_TRUE(vm.speaker.changes.empty());

  run.flow.MyTurn = true;
  CursorAt({0, 0, 1});
  ProbeBuoy(run);
  EXPECT_TRUE(run.flow.MyTurn) << "a hit keeps the turn";
  EXPECT_EQ(run.counters.MyProgress, 0);

  // The ship is offset by -5, -5 and -4 from here, on no ray, hence the miss. Of the 26 rays, the
  // 7 without a positive step are five cells long and the other 19 four: 35 + 76 = 111.
  CursorAt({5, 5, 5});
  ProbeBuoy(run);
  EXPECT_EQ(Shown({5, 5, 5}), '0');
  EXPECT_FALSE(run.flow.MyTurn) << "a miss passes the turn";
  // Brought up to date before the status goes out: the found ship, the probed
  // cell and the 111 cells marked on the rays from the centre make 11 %.
  EXPECT_EQ(CountShown(CellUnprobed), kCellCount - 113);
  EXPECT_EQ(run.counters.MyProgress, 11);
  EXPECT_EQ(run.counters.MyMoves, 2);
}

}  // namespace
}  // namespace astrion
