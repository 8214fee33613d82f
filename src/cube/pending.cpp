// Temporary: empty definitions until the real ones land. Delete with them.
#include "cube/cube.h"
namespace astrion {
void PlaceShips(Run&) {}
void ComputeProgress(Run&) {}
void ProbeBuoy(Run&) {}
void ToggleMarker(Run&) {}
void DrawSectorScreens(Run&) {}
void GameLoop(Run&) {}
}  // namespace astrion
