// Shared pieces of the hall-of-fame tests: running a load or save to its end,
// and a small table whose file is written out by hand.
#pragma once

#include <string>
#include <string_view>

#include "halloffame/hall_of_fame.h"
#include "platform/end_chain.h"
#include "run/run.h"

namespace astrion::testing {

struct Outcome {
  bool ended = false;
  int exitCode = -1;
  std::string errorLine;
};

template <typename Operation>
Outcome RunToEnd(Operation operation) {
  try {
    operation();
    return {};
  } catch (const ProgramEnd& end) {
    return {true, end.exitCode, end.errorLine};
  }
}

inline Outcome Load(Run& run) { return RunToEnd([&] { LoadHallOfFame(run); }); }
inline Outcome Save(Run& run) { return RunToEnd([&] { SaveHallOfFame(run); }); }

inline HofEntry Entry(std::string_view name, std::int16_t moves, std::int16_t progress, std::string_view date) {
  return {ShortString(name), moves, progress, ShortString(date)};
}

// Two entries and 18 empty ones. The sum, worked out by hand from the
// polynomial: Ann 173407 + Bo 47388.
inline void FillSmallTable(Run& run) {
  run.hof.HallOfFame = {};
  run.hof.HallOfFame[0] = Entry("Ann", 120, 55, "01.02.1995");
  run.hof.HallOfFame[1] = Entry("Bo", -7, 100, "");
}

inline std::string SmallTableFile() {
  std::string file = "Ann\r\n120\r\n55\r\n01.02.1995\r\nBo\r\n-7\r\n100\r\n\r\n";
  for (int i = 0; i < 18; ++i) file += "\r\n0\r\n0\r\n\r\n";
  return file + " 2.20795000000000E+0005\r\n";
}

}  // namespace astrion::testing
