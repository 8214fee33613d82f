#pragma once

#include "terminal_figures.h"

namespace astrion::bench {

// The window front end at scale 2 on a private X server.
void MeasureWindow(const Options& options);
// Closes of the window at random moments: a hundred runs of the program.
void MeasureWindowCloses(const Options& options);

}  // namespace astrion::bench
