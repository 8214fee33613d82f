// A whole run of the program, from start-up to its end.
#pragma once

#include "platform/end_chain.h"
#include "platform/platform.h"

namespace astrion {

// Runs the program on `platform` until it ends; the result says how.
ProgramEnd RunProgram(Platform& platform);

}  // namespace astrion
