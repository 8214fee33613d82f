// The hall of fame's operations that the rest of the game calls.
#pragma once

#include "flow/run.h"

namespace astrion {

// Reads "astrion.hit" and checks its tamper sum; ends the program on a
// failed file operation or a manipulated file.
void LoadHallOfFame(Run& run);
void SaveHallOfFame(Run& run);
// Enters the winner's result of the game just ended, if either side won.
void RankFinishedGame(Run& run);
// Draws the table; does not wait for a key.
void ShowHallOfFame(Run& run);

}  // namespace astrion
