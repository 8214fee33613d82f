// The end of the program: end procedures that run, last added first, on every
// end, and EndProgram, which unwinds to the program's entry point.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace astrion {

// Thrown by EndProgram after the end procedures ran; caught where the run began.
struct ProgramEnd {
  ProgramEnd() = default;
  ProgramEnd(int code, std::string line = {}) : exitCode(code), errorLine(std::move(line)) {}
  // The end of a run that a file made: a run-time error, or `tampered`.
  static ProgramEnd OfFile(int code, std::string line, std::string file, bool tampered) {
    ProgramEnd result(code, std::move(line));
    result.fileName = std::move(file);
    result.fileTampered = tampered;
    return result;
  }

  int exitCode = 0;
  // A line for stderr once the terminal is restored (a run-time error), or empty.
  std::string errorLine;
  // The file the end is about, as the game names it: the one a run-time error
  // names, or a hall of fame changed outside the game (`fileTampered`).
  std::string fileName;
  bool fileTampered = false;
};

class EndChain {
 public:
  using Procedure = std::function<void()>;

  void AddEndProcedure(Procedure procedure);
  [[noreturn]] void EndProgram(int exitCode, std::string errorLine = {});
  [[noreturn]] void EndProgram(ProgramEnd result);
  // Runs the procedures not yet run, last added first; each runs at most once,
  // also when one of them ends the program again.
  void RunEndProcedures();

 private:
  std::vector<Procedure> procedures_;
};

}  // namespace astrion
