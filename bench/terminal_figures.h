#pragma once

#include <string>

namespace astrion::bench {

struct Options {
  std::string binary;
  std::string dataFile;
};

void MeasureTerminal(const Options& options);
void MeasureLink(const Options& options);
// Against a peer that keeps sending; and two games ending together in one folder.
void MeasureHostilePeer(const Options& options);
void MeasureRace(const Options& options);
// In process: the bytes of the game screen's frames.
void MeasureFrames();
// The front end's pauses on a pseudo-terminal, and the tone synthesizer's timing.
void MeasurePauses();

}  // namespace astrion::bench
