// The presentation screens: the title above the main menu, help and credits.
#pragma once

#include "run/run.h"

namespace astrion {

void ShowTitle(Run& run);
void ShowHelp(Run& run);
void ShowCredits(Run& run);

}  // namespace astrion
