// The 16 basic colours of a terminal that reports them: set to the VGA's for
// the session, and given back as they were.
#pragma once

#include <string>

#include "platform/terminal/terminal_probe.h"

namespace astrion {

// ANSI colour numbers by CGA index: CGA counts blue as 1, ANSI as 4 (the
// table is its own inverse).
inline constexpr std::array<int, 8> kAnsiOfCga = {0, 4, 2, 6, 1, 5, 3, 7};

// OSC 4 setting every entry to the VGA colour that the renderer shows by it.
std::string VgaPaletteBytes();

// OSC 4 setting every entry to what the terminal reported; empty where it
// did not report them all.
std::string ReportedPaletteBytes(const TerminalProbe& probe);

}  // namespace astrion
