// The progress percentage: the share of cells that are no longer unprobed.
// The figure is k / 1000 * 100 worked out in 80-bit extended floating point
// (64-bit significand, round to nearest, ties to even, at every step) and then
// rounded to an integer, ties to even. Players compare these figures in the
// hall of fame, so the quirks of that arithmetic (k = 295 gives 29) are kept.
#pragma once

#include <cstdint>
#include <limits>

namespace astrion {

// Where long double is the x87 extended format the hardware does the work.
inline constexpr bool kLongDoubleIsExtended = std::numeric_limits<long double>::digits == 64;

// k = the number of cells that are not unprobed, 0..1000.
std::int32_t ProgressInExtendedFloat(int known);
// The same arithmetic on integers, for targets without the extended format.
std::int32_t ProgressInIntegerEmulation(int known);

inline std::int32_t ProgressPercent(int known) {
  if constexpr (kLongDoubleIsExtended) {
    return ProgressInExtendedFloat(known);
  } else {
    return ProgressInIntegerEmulation(known);
  }
}

}  // namespace astrion
