// What a two-player game needs from the other machine: its status messages
// sent and received. The serial link provides it; the game calls it only while
// LinkMode is set.
#pragma once

namespace astrion {

struct Run;

class PeerLink {
 public:
  virtual void SendProbeStatus(Run& run) const = 0;
  virtual void SendMarkerStatus(Run& run) const = 0;
  virtual void PollLink(Run& run) const = 0;

 protected:
  ~PeerLink() = default;
};

}  // namespace astrion
