// The name entry of the main menu (F4).
#pragma once

#include "run/run.h"

namespace astrion {

// Asks until a name of 1 to 10 characters is typed; the old name is gone.
void EnterName(Run& run);

}  // namespace astrion
