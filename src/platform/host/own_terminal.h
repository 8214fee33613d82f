// Whether a device path is the program's own terminal: the controlling
// terminal, or the device of its standard input, output or error. Taken as a
// COM port it would swallow the player's keys, ESC and Ctrl+C included, and
// have its line settings changed under the player's feet.
#pragma once

#include <string>

namespace astrion {

bool IsOwnTerminal(const std::string& path);

}  // namespace astrion
