// One game, from its set-up to the player's return to the main menu.
#pragma once

#include "run/run.h"

namespace astrion {

// Set-up, the game loop, the banner of the winner, the ranking and the hall of
// fame, then a wait for ESC. A two-player set-up left with ESC returns at once.
void PlayOneGame(Run& run);

}  // namespace astrion
