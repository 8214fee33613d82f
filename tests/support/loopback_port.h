// TCP ports of 127.0.0.1 for the servers a test or the benchmark starts:
// one that nothing listens on, or a listening socket at a port of its own.
#pragma once

namespace astrion::testing {

// Free at the time of asking; -1 when none could be had.
int FreeLoopbackPort();

// A socket (close-on-exec) listening on 127.0.0.1 at a port the system
// chose, which goes to `port`; -1 when none could be had.
int ListenOnLoopback(int backlog, int& port);

}  // namespace astrion::testing
