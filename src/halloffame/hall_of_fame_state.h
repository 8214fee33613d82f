// The hall of fame's state for one run. (Filled in with the file format.)
#pragma once

#include <cstdint>

namespace astrion {

struct HallOfFameState {
  std::int16_t HofHighlight = 0;
};

}  // namespace astrion
