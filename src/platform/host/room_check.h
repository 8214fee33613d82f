// What can be known of the rooms named on the command line before the game
// starts: whether a broker answers, whether two others already play there.
#pragma once

#include <string>

#include "platform/host/command_line.h"

namespace astrion {

// Exit status when a room cannot be used (EX_UNAVAILABLE of sysexits.h).
inline constexpr int kRoomUnavailableExitStatus = 69;

// Empty when every room port may be used, else the one line to print.
std::string CheckRoomPorts(const CommandLine& options);

}  // namespace astrion
