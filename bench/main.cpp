// The benchmark: measures the game's figures on this machine and prints each
// with its goal. Usage: astrion_bench [terminal|blink|link|frames|pauses|keys|idle|window|all]
// (default all).
#include <cstdio>
#include <string>

#include "terminal_figures.h"
#ifdef ASTRION_WINDOW_FIGURES
#include "window_figures.h"
#endif

int main(int argc, char** argv) {
  const std::string section = argc > 1 ? argv[1] : "all";
  astrion::bench::Options options{ASTRION_BINARY, ASTRION_DATA_FILE};
  if (section == "terminal" || section == "all") astrion::bench::MeasureTerminal(options);
  if (section == "blink" || section == "all") astrion::bench::MeasureBlink(options);
  if (section == "link" || section == "all") astrion::bench::MeasureLink(options);
  if (section == "frames" || section == "all") astrion::bench::MeasureFrames();
  if (section == "pauses" || section == "all") astrion::bench::MeasurePauses();
  if (section == "keys" || section == "all") astrion::bench::MeasureKeys(options);
  if (section == "idle" || section == "all") astrion::bench::MeasureIdleWaits(options);
#ifdef ASTRION_WINDOW_FIGURES
  if (section == "window" || section == "all") astrion::bench::MeasureWindow(options);
#else
  if (section == "window") std::puts("window figures: built only with the tests (ASTRION_TESTS)");
#endif
  return 0;
}
