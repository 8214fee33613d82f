#include <gtest/gtest.h>

#include "cube/markers.h"
#include "cube_fixture.h"

namespace astrion {
namespace {

TEST(MarkerToggled, FollowsTheFirstMatchingCase) {
  struct Case {
    CellCodes before;
    CellCodes after;
  };
  constexpr Case kCases[] = {
      {{CellUnprobed, kNoShip}, {CellMarker, kNoShip}},
      {{CellUnprobed, kShip}, {CellMarker, kShip}},
      // A result is parked in the hidden grid under the marker...
      {{'3', kNoShip}, {CellMarker, '3'}},
      {{'F', kNoShip}, {CellMarker, 'F'}},
      // ...and comes back when the marker goes.
      {{CellMarker, '3'}, {'3', kNoShip}},
      {{CellMarker, '0'}, {'0', kNoShip}},
      {{CellMarker, kNoShip}, {CellUnprobed, kNoShip}},
      {{CellMarker, kShip}, {CellUnprobed, kShip}},
      // A found ship is final; combinations that cannot arise stay as they are.
      {{CellFoundShip, kShip}, {CellFoundShip, kShip}},
      {{'3', kShip}, {'3', kShip}},
      {{CellUnprobed, '5'}, {CellUnprobed, '5'}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(MarkerToggled(c.before), c.after)
        << "before: " << int{c.before.shown} << "/" << int{c.before.hidden};
  }
}

class ToggleMarkerTest : public CubeTest {};

TEST_F(ToggleMarkerTest, CoversAResultUntilToggledAgainAndRedrawsEveryTime) {
  Shown({2, 3, 4}) = '3';
  CursorAt({2, 3, 4});

  ToggleMarker(run);
  EXPECT_EQ(Shown({2, 3, 4}), CellMarker);
  EXPECT_EQ(Hidden({2, 3, 4}), '3');
  // The cursor cell of the x,y-view, drawn again at once.
  EXPECT_EQ(vm.screen.At(3 + 2 * 2, 5 + 3).character, CellMarker);

  ProbeBuoy(run);
  EXPECT_EQ(Shown({2, 3, 4}), CellMarker) << "a covered result cannot be probed";
  EXPECT_EQ(run.counters.MyMoves, 0);

  ToggleMarker(run);
  EXPECT_EQ(Shown({2, 3, 4}), '3');
  EXPECT_EQ(Hidden({2, 3, 4}), kNoShip);
  EXPECT_EQ(vm.screen.At(7, 8).character, '3');
}

TEST_F(ToggleMarkerTest, OnAFoundShipChangesNothingButStillRedraws) {
  Ships({{0, 0, 0}});
  Shown({0, 0, 0}) = CellFoundShip;
  const std::uint64_t before = vm.screen.Revision();
  ToggleMarker(run);
  EXPECT_EQ(Shown({0, 0, 0}), CellFoundShip);
  EXPECT_EQ(Hidden({0, 0, 0}), kShip);
  EXPECT_GT(vm.screen.Revision(), before);
}

}  // namespace
}  // namespace astrion
