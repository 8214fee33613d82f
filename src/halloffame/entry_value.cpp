/*
 * Computes an entry's polynomial in whole numbers and converts just the result to Real6.
 */
#include "halloffame/entry_value.h"

#include "halloffame/real6_arithmetic.h"

namespace astrion {

std::int64_t HofEntryPolynomial(int nameLength, std::int16_t moves, std::int16_t progress) {
  // Widened before multiplying: with -32768 moves, 3 * m * m is already 3221225472, too large for
  // 32 signed bits.
  const std::int64_t l = nameLength;
  const std::int64_t m = moves;
  const std::int64_t p = progress;
  return 3 * m * m + 17 * m + 5 * p * p + 11 * p + 7 * l * l + 13 * l + 15 * m * p + 21 * m * l + 35 * p * l;
}

Real6 HofEntryValue(int nameLength, std::int16_t moves, std::int16_t progress) {
  return Real6FromInteger(HofEntryPolynomial(nameLength, moves, progress));
}

}  // namespace astrion
