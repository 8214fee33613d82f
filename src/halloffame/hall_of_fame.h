// The hall of fame's operations that the rest of the game calls.
#pragma once

#include <memory>

#include "run/run.h"

namespace astrion {

// Reads "astrion.hit" and checks its tamper sum; ends the program on a
// failed file operation or a manipulated file.
void LoadHallOfFame(Run& run);
// Takes the lock of "astrion.hit" into `lock`, held as long as it lives, so
// that the reload, ranking and save at the end of a game cannot interleave
// with those of another game in the same folder; ends the program when it
// fails. False when the wait for another program's lock was given up.
bool LockHallOfFame(Run& run, std::unique_ptr<FileLock>& lock);
void SaveHallOfFame(Run& run);
// Enters the winner's result of the game just ended, if either side won.
void RankFinishedGame(Run& run);
// Draws the table; does not wait for a key.
void ShowHallOfFame(Run& run);

}  // namespace astrion
