// The serial link's operations that the rest of the game calls.
#pragma once

#include "run/run.h"

namespace astrion {

// Driver start-up at program start: registers ComExitHandler as an end procedure.
void ComInit(Run& run);
// Empties the receive ring of one port, or of all four with port 0.
void FlushCOM(Run& run, int port);
// Stops reception on a port.
void RemoveInt(Run& run, int port);

// Fills ComBases and ComCount from the platform's serial ports.
void DetectComPorts(Run& run);
// The two-player set-up steps. Each returns false when the player left the
// set-up with ESC; the port is then closed and the game does not start.
bool LinkSetUp(Run& run);
bool ExchangeNames(Run& run);
bool TransferLayout(Run& run);

// The game-state messages of a two-player game.
void SendProbeStatus(Run& run);
void SendMarkerStatus(Run& run);
void PollLink(Run& run);

}  // namespace astrion
