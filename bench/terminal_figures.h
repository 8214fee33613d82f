#pragma once

#include <string>

namespace astrion::bench {

struct Options {
  std::string binary;
  std::string dataFile;
};

void MeasureTerminal(const Options& options);
void MeasureLink(const Options& options);
// Where the presenter blinks: the bytes of each blink phase's frame.
void MeasureBlink(const Options& options);
// In process: the bytes of the game screen's frames.
void MeasureFrames();
// The front end's pauses on a pseudo-terminal, and the tone synthesizer's timing.
void MeasurePauses();

}  // namespace astrion::bench
