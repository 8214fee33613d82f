#pragma once

#include <string>

namespace astrion::bench {

struct Options {
  std::string binary;
  std::string dataFile;
};

void MeasureTerminal(const Options& options);
void MeasureLink(const Options& options);
// Two games in a room through a local mosquitto.
void MeasureRoom(const Options& options);
// Where the presenter blinks: the bytes of each blink phase's frame.
void MeasureBlink(const Options& options);
// Against a peer that keeps sending; and two games ending together in one folder.
void MeasureHostilePeer(const Options& options);
void MeasureRace(const Options& options);
// In process: the bytes of the game screen's frames.
void MeasureFrames();
// The front end's pauses on a pseudo-terminal, and the tone synthesizer's timing.
void MeasurePauses();
// Keys in a two-player game over TCP: at a player's pace, a burst, a held key.
void MeasureKeys(const Options& options);
// CPU and wake-ups while the menu, a screen, a game and the two-player set-up wait.
void MeasureIdleWaits(const Options& options);

}  // namespace astrion::bench
