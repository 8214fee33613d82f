// A screen typed out character by character, with a click per character on
// its first showing.
#pragma once

#include <span>

#include "platform/short_string.h"
#include "run/run.h"

namespace astrion {

struct TypedLine {
  int row;
  int colour;
  ShortString text;
};

// Clears the screen and types `lines`; clicks while `firstTime`, then clears it.
void TypeScreen(Run& run, std::span<const TypedLine> lines, bool& firstTime);

}  // namespace astrion
