// Steps shared by the figures of two games joined by a link.
#pragma once

#include <string_view>

#include "pty_process.h"

namespace astrion::bench {

// F4, the name and Enter, once the menu stands; false when it does not.
bool EnterName(PtyProcess& game, std::string_view name);

// Probes on `prober` and returns how long after its screen showed the probe
// the other screen showed the peer's new figures; negative when none came.
double ProbeLatency(PtyProcess& prober, PtyProcess& watcher);

}  // namespace astrion::bench
