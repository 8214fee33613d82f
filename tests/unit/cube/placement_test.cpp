#include <gtest/gtest.h>

#include "cube_fixture.h"

namespace astrion {
namespace {

class PlacementTest : public CubeTest {};

TEST_F(PlacementTest, HidesFifteenShipsOnAFreshCube) {
  // Leftovers of an earlier game must all go.
  run.cube.SectorGrid.fill(CellMarker);
  run.cube.ShipGrid.fill('7');
  // x, y, z are drawn in that order; the repeated draw of (1, 2, 3) is
  // discarded and the next triple taken instead.
  vm.random.scripted = {1, 2, 3, 1, 2, 3, 9, 0, 4};
  run.cube.ShipCount = 15;
  PlaceShips(run);

  EXPECT_EQ(vm.random.seedings, 1);
  int ships = 0;
  for (const std::uint8_t cell : run.cube.ShipGrid) {
    ASSERT_TRUE(cell == kNoShip || cell == kShip);
    ships += cell;
  }
  EXPECT_EQ(ships, 15);
  EXPECT_EQ(Hidden({1, 2, 3}), kShip);
  EXPECT_EQ(Hidden({9, 0, 4}), kShip);
  EXPECT_EQ(Hidden({3, 2, 1}), kNoShip) << "coordinates drawn in the wrong order";
  EXPECT_EQ(CountShown(CellUnprobed), kCellCount);
}

}  // namespace
}  // namespace astrion
