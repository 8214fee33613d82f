// Hiding the ships at the start of a game.
#include "cube/cube.h"

namespace astrion {

void PlaceShips(Run& run) {
  CubeState& cube = run.cube;
  cube.SectorGrid.fill(CellUnprobed);
  cube.ShipGrid.fill(kNoShip);
  RandomDigits& random = run.platform.random;
  random.SeedFromTimeOfDay();
  // More ships than cells could never be placed; the game always asks for 15.
  const int wanted = cube.ShipCount < kCellCount ? cube.ShipCount : kCellCount;
  int placed = 0;
  while (placed < wanted) {
    // Drawn in this order: x, then y, then z.
    const int x = random.NextDigit();
    const int y = random.NextDigit();
    const int z = random.NextDigit();
    const auto cell = static_cast<std::size_t>(CellIndex(x, y, z));
    if (cell < cube.ShipGrid.size() && cube.ShipGrid[cell] == kNoShip) {
      cube.ShipGrid[cell] = kShip;
      ++placed;
    }
  }
}

}  // namespace astrion
