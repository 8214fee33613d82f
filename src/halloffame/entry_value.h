// One entry's share of the tamper sum.
#pragma once

#include <cstdint>

#include "run/real6.h"

namespace astrion {

// A polynomial in the three fields with cross terms. Changing one field alone
// always changes it: the difference has a factor that is 2 modulo 3 (moves),
// 1 modulo 5 (progress) or 6 modulo 7 (name length), never 0. Its magnitude
// stays below 2^35 for every value the fields can hold, so the Real6 is exact,
// and so is every sum of 20 of them (below 2^39). 0 for the empty entry.
std::int64_t HofEntryPolynomial(int nameLength, std::int16_t moves, std::int16_t progress);
Real6 HofEntryValue(int nameLength, std::int16_t moves, std::int16_t progress);

}  // namespace astrion
