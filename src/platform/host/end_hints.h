// What the player can do after an end that would come back on every start:
// a hall of fame that is missing, damaged or changed outside the game. One
// line for stderr, naming the file's full path, once the terminal is restored.
#pragma once

#include <filesystem>
#include <string>

#include "platform/end_chain.h"

namespace astrion {

// The folder where the astrion command keeps the player's hall of fame:
// $XDG_DATA_HOME/astrion, else ~/.local/share/astrion; empty when neither
// variable is usable.
std::filesystem::path PlayerDataFolder();

// The hint for `result`, the end of a run in `folder`; empty for an end that
// needs none.
std::string EndHint(const ProgramEnd& result, const std::filesystem::path& folder,
                    const std::filesystem::path& dataFolder);

// Whether the two descriptors are the same terminal, so that a line written
// to one already shows on the other.
bool SameTerminal(int fdA, int fdB);

}  // namespace astrion
