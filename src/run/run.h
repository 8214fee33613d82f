// One run of the program: its platform and all of its state, grouped by the
// part of the game that owns it. Every operation of the game works on one.
#pragma once

#include "platform/platform.h"
#include "run/cube_state.h"
#include "run/flow_state.h"
#include "run/hall_of_fame_state.h"
#include "run/link_state.h"
#include "run/peer_link.h"

namespace astrion {

struct Run {
  // A run that never plays a two-player game needs no peer.
  explicit Run(Platform& platformIn) : platform(platformIn) {}
  Run(Platform& platformIn, const PeerLink& peerIn) : platform(platformIn), peer(&peerIn) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Platform& platform;
  // The other machine of a two-player game.
  const PeerLink* peer = nullptr;
  FlowState flow;
  CubeState cube;
  GameCounters counters;
  LinkState link;
  HallOfFameState hof;
};

}  // namespace astrion
