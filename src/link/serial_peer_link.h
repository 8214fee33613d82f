// The serial link as the game's peer: the status messages over SelectedPort.
#pragma once

#include "link/link.h"
#include "run/peer_link.h"

namespace astrion {

class SerialPeerLink final : public PeerLink {
 public:
  void SendProbeStatus(Run& run) const override { astrion::SendProbeStatus(run); }
  void SendMarkerStatus(Run& run) const override { astrion::SendMarkerStatus(run); }
  void PollLink(Run& run) const override { astrion::PollLink(run); }
};

}  // namespace astrion
