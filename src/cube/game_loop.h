// One game's key handling, apart from the loop around it.
#pragma once

#include "run/run.h"

namespace astrion {

// Acts on run.flow.KeyCode as one pass of the game loop does.
void HandleGameKey(Run& run);

// The loop ends on ESC or when either side has found every ship.
bool GameIsOver(const Run& run);

}  // namespace astrion
