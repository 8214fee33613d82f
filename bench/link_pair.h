// Steps shared by the figures of two games joined by a link.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pty_process.h"

namespace astrion::bench {

// F4, the name and Enter, once the menu stands; false when it does not.
bool EnterName(PtyProcess& game, std::string_view name);

// F2, the answer to whether this game is the server (`role`: "j" or "n")
// and port 1, each once its question is shown.
void AnswerSetUp(PtyProcess& game, std::string_view role);

// Probes on the server, then on the client, each time on a cell of its own
// it has not probed yet, for `rounds` rounds or until `samples` latencies
// came: how long after the prober's screen showed a probe the other screen
// showed the prober's new figures.
std::vector<double> ProbeLatencies(PtyProcess& server, PtyProcess& client, int rounds, std::size_t samples);

// The median and the worst of `latencies` against `goalMs`; `what` names the
// figures up to their closing parenthesis.
void ReportProbeLatencies(const std::string& what, const std::vector<double>& latencies, double goalMs);

}  // namespace astrion::bench
