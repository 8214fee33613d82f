// The search cube's operations that the rest of the game calls.
#pragma once

#include "run/run.h"

namespace astrion {

// Resets both grids and hides run.cube.ShipCount ships at random.
void PlaceShips(Run& run);
// Stores the percentage of cells that are no longer unprobed in MyProgress.
void ComputeProgress(Run& run);
// Queries the buoy under the cursor (Ctrl).
void ProbeBuoy(Run& run);
// Sets or clears a marker under the cursor (Alt); redraws.
void ToggleMarker(Run& run);
// Paints the three views, the status block and the key legend in place.
void DrawSectorScreens(Run& run);
// Runs until ESC, or until either side has found every ship.
void GameLoop(Run& run);

}  // namespace astrion
