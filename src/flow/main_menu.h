// The items of the main menu on rows 17 to 24, below the title.
#pragma once

#include "run/run.h"

namespace astrion {

// Draws the items only; leaves light grey on black in force.
void DrawMainMenu(Run& run);

}  // namespace astrion
