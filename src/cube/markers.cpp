/*
 * Applies the marker rule to the cell under the cursor and redraws, even when the cursor is
 * outside the cube.
 */
#include "cube/markers.h"

#include "cube/cube.h"
#include "cube/rays.h"

namespace astrion {

void ToggleMarker(Run& run) {
  CubeState& cube = run.cube;
  if (InsideCube(cube.Cursor.x, cube.Cursor.y, cube.Cursor.z)) {
    const auto cell = static_cast<std::size_t>(CellIndex(cube.Cursor.x, cube.Cursor.y, cube.Cursor.z));
    // Takes both codes together, since a shown '3' may move to the hidden grid.
    const CellCodes after = MarkerToggled({cube.SectorGrid[cell], cube.ShipGrid[cell]});
    cube.SectorGrid[cell] = after.shown;
    cube.ShipGrid[cell] = after.hidden;
  }
  DrawSectorScreens(run);
}

}  // namespace astrion
