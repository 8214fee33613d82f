// One run of the program: its platform and all of its state, grouped by the
// part of the game that owns it. Every operation of the game works on one.
#pragma once

#include "cube/cube_state.h"
#include "flow/flow_state.h"
#include "halloffame/hall_of_fame_state.h"
#include "link/link_state.h"
#include "platform/platform.h"

namespace astrion {

struct Run {
  explicit Run(Platform& platformIn) : platform(platformIn) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Platform& platform;
  FlowState flow;
  CubeState cube;
  GameCounters counters;
  LinkState link;
  HallOfFameState hof;
};

}  // namespace astrion
