// The two exchanges the link speaks: lines ended by a line feed, received
// without a time limit (the set-up), and batches of status fields ended by
// 0xF5, received with the driver's bounded wait and a carry-over of an
// unfinished field in PendingInput.
#pragma once

#include "run/run.h"

namespace astrion {

inline constexpr std::uint8_t kLineEnd = 0x0A;
inline constexpr std::uint8_t kFieldEnd = 0xF5;
// What one receive takes at most, in either exchange.
inline constexpr int kReceiveLimit = 200;

// Sets 9600 baud, 8N1, no flow control on a detected port.
void InitComPort(Run& run, int port);

// Sends `text` and a line feed (send), then waits for a line (receive), on
// SelectedPort. A line is the bytes up to the line feed, or the first 199 of
// 200 taken without one. False when ESC was released during the wait (or
// the port is not open); `line` then holds no complete line.
bool ExchangeLine(Run& run, const ShortString& text, ShortString& line, bool receive, bool send);

// Sends `text` as it is (send); then (receive) takes what has arrived and
// hands on everything up to the last field terminator in `message`, keeping
// the rest for the next call. `none` is true when no terminator came. The
// receive stops at `until` as well; a batch cut off there is not given up,
// so even its unfinished field is kept for the next call.
void ExchangeMessage(Run& run, const ShortString& text, ShortString& message, bool receive,
                     bool send, bool& none, Microseconds until = kWaitForever);

}  // namespace astrion
