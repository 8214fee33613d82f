// The hall of fame's state for one run: the table of the 20 best games, the
// two tamper sums and the row that blinks.
#pragma once

#include <array>
#include <cstdint>

#include "platform/short_string.h"
#include "run/real6.h"

namespace astrion {

inline constexpr int kHofEntries = 20;

struct HofEntry {
  ShortString HofName;
  std::int16_t HofMoves = 0;
  std::int16_t HofProgress = 0;
  // day.month.year as text; it does not enter the tamper sum.
  ShortString HofDate;

  friend bool operator==(const HofEntry&, const HofEntry&) = default;
};

struct HallOfFameState {
  // Entry 1, the best, is HallOfFame[0].
  std::array<HofEntry, kHofEntries> HallOfFame{};
  // Recomputed from the entries while loading.
  Real6 HofRunningSum;
  // Read from the file while loading; the running sum while saving, so after a
  // save it holds the sum just written.
  Real6 HofStoredSum;
  // The entry whose row blinks, 1..20; 0 for none.
  std::int16_t HofHighlight = 0;
};

}  // namespace astrion
