// Timing of the front end's pauses and of the tone synthesizer.
#include "figures.h"
#include "terminal_figures.h"

namespace astrion::bench {

void MeasurePauses() {}

}  // namespace astrion::bench
