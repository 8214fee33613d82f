// Temporary: empty definitions until the real ones land. Delete with them.
#include "link/link.h"
namespace astrion {
void ComInit(Run&) {}
void FlushCOM(Run&, int) {}
void RemoveInt(Run&, int) {}
void DetectComPorts(Run&) {}
bool LinkSetUp(Run&) { return false; }
bool ExchangeNames(Run&) { return false; }
bool TransferLayout(Run&) { return false; }
void SendProbeStatus(Run&) {}
void SendMarkerStatus(Run&) {}
void PollLink(Run&) {}
}  // namespace astrion
