// The benchmark: measures the game's figures on this machine and prints each
// with its goal. Usage:
// astrion_bench [terminal|blink|link|room|peer|race|frames|pauses|keys|idle|window|close|all] (default all).
// The exit status is 1 when a figure missed its goal.
#include <cstdio>
#include <string>

#include "figures.h"
#include "terminal_figures.h"
#ifdef ASTRION_WINDOW_FIGURES
#include "window_figures.h"
#endif

// Runs the sections asked for one after another in a fixed order, all in this one process, so with
// "all" no two sections measure at the same time. Each takes the same options, apart from the two
// that need none. The sections return nothing here; the outcome comes from the count of missed
// figures, read once they are done.
int main(int argc, char** argv) {
  const std::string section = argc > 1 ? argv[1] : "all";
  // Both values are macros that must be defined when this is compiled; their order must match the
  // fields of Options.
  astrion::bench::Options options{ASTRION_BINARY, ASTRION_DATA_FILE};
  if (section == "terminal" || section == "all") astrion::bench::MeasureTerminal(options);
  if (section == "blink" || section == "all") astrion::bench::MeasureBlink(options);
  if (section == "link" || section == "all") astrion::bench::MeasureLink(options);
  if (section == "room" || section == "all") astrion::bench::MeasureRoom(options);
  if (section == "peer" || section == "all") astrion::bench::MeasureHostilePeer(options);
  if (section == "race" || section == "all") astrion::bench::MeasureRace(options);
  if (section == "frames" || section == "all") astrion::bench::MeasureFrames();
  if (section == "pauses" || section == "all") astrion::bench::MeasurePauses();
  if (section == "keys" || section == "all") astrion::bench::MeasureKeys(options);
  if (section == "idle" || section == "all") astrion::bench::MeasureIdleWaits(options);
#ifdef ASTRION_WINDOW_FIGURES
  if (section == "window" || section == "all") astrion::bench::MeasureWindow(options);
  if (section == "close" || section == "all") astrion::bench::MeasureWindowCloses(options);
#else
  // "all" skips these two sections without a word; only asking for one by name prints the notice,
  // which leaves the count of misses as it is.
  if (section == "window" || section == "close") std::puts("window figures: built only with the tests (ASTRION_TESTS)");
#endif
  const int missed = astrion::bench::MissedFigures();
  if (missed > 0) {
    // 1 gives "1 figure missed its goal", 3 gives "3 figures missed their goal".
    std::printf("%d figure%s missed %s goal\n", missed, missed == 1 ? "" : "s", missed == 1 ? "its" : "their");
    return 1;
  }
  return 0;
}
