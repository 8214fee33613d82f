// The end of the program: end procedures that run, last added first, on every
// end, and EndProgram, which unwinds to the program's entry point.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace astrion {

// Thrown by EndProgram after the end procedures ran; caught where the run began.
struct ProgramEnd {
  int exitCode = 0;
  // A line for stderr once the terminal is restored (a run-time error), or empty.
  std::string errorLine;
};

class EndChain {
 public:
  using Procedure = std::function<void()>;

  void AddEndProcedure(Procedure procedure);
  [[noreturn]] void EndProgram(int exitCode, std::string errorLine = {});
  // Runs the procedures not yet run, last added first; each runs at most once,
  // also when one of them ends the program again.
  void RunEndProcedures();

 private:
  std::vector<Procedure> procedures_;
};

}  // namespace astrion
