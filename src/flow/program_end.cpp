// A run to its end however it ends, for the host's entry points.
#include <exception>
#include <string>

#include "flow/program.h"

namespace astrion {

RunOutcome RunProgramToItsEnd(Platform& platform, const std::function<void()>& start) {
  RunOutcome outcome;
  try {
    start();
    outcome.end = RunProgram(platform);
  } catch (const ProgramEnd& ended) {
    outcome.end = ended;
  } catch (const std::exception& failure) {
    outcome.failed = true;
    outcome.end = {kInternalErrorExitStatus, std::string("astrion: ") + failure.what()};
  } catch (...) {
    outcome.failed = true;
    outcome.end = {kInternalErrorExitStatus, "astrion: internal error"};
  }
  if (outcome.failed) {
    // The run did not end through EndProgram: its end procedures (closing the
    // ports, the lock states) are still due.
    try {
      platform.end.RunEndProcedures();
    } catch (...) {
    }
  }
  return outcome;
}

}  // namespace astrion
