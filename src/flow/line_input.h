// The standard line input: typed characters from the keystroke buffer, echoed
// at the cursor, with Backspace editing; Enter ends the line.
#pragma once

#include "platform/short_string.h"
#include "run/run.h"

namespace astrion {

// The echo stops short of the last column, so it never wraps onto the next row.
inline constexpr int kLastInputColumn = VideoMemory::kColumns - 1;

// Replaces `line` by one line typed from the current cursor position. Control
// characters other than Backspace and Enter are not taken.
void ReadLine(Run& run, ShortString& line);

}  // namespace astrion
