// A whole run of the program, from start-up to its end.
#pragma once

#include <functional>

#include "platform/end_chain.h"
#include "platform/platform.h"

namespace astrion {

// Runs the program on `platform` until it ends; the result says how.
ProgramEnd RunProgram(Platform& platform);

// Exit status when the program fails in a way it has no report for (EX_SOFTWARE).
inline constexpr int kInternalErrorExitStatus = 70;

// How a run ended, and whether it failed in a way it has no report for.
struct RunOutcome {
  ProgramEnd end;
  bool failed = false;
};

// Runs `start` (the host's front end coming up), then the program on
// `platform`, until it ends in any way; after a failure it has no report for,
// the run's end procedures still run.
RunOutcome RunProgramToItsEnd(Platform& platform, const std::function<void()>& start);

}  // namespace astrion
