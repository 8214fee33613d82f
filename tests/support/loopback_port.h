// A TCP port of 127.0.0.1 that nothing listens on, for a server a test or
// the benchmark starts.
#pragma once

namespace astrion::testing {

// Free at the time of asking; -1 when none could be had.
int FreeLoopbackPort();

}  // namespace astrion::testing
