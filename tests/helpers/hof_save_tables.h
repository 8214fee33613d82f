// The two tables that hof_save_loop saves in turn, and their files.
#pragma once

#include <string>

#include "run/run.h"

namespace astrion::testing {

// A small table and a large one (names of 255 bytes, about 10 KB of file), so
// that a kill can fall into the middle of writing either.
inline void FillSaveTable(Run& run, bool large) {
  for (int i = 0; i < kHofEntries; ++i) {
    HofEntry& entry = run.hof.HallOfFame[static_cast<std::size_t>(i)];
    entry.HofName = ShortString(large ? std::string(255, static_cast<char>('a' + i)) : std::string("P").append(std::to_string(i)));
    entry.HofMoves = static_cast<std::int16_t>(large ? 1000 + i : 90 + i);
    entry.HofProgress = static_cast<std::int16_t>(large ? 99 : 40);
    entry.HofDate = ShortString(large ? std::string(255, '9') : "07.05.1995");
  }
}

}  // namespace astrion::testing
