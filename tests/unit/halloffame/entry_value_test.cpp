/*
 * Compares HofEntryValue, which returns a Real6, with the integer result of HofEntryPolynomial,
 * then checks that one changed field is enough to change the value. The first comparison needs
 * AsInteger to turn a Real6 back into an integer; the second compares Real6 values directly. The
 * tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "halloffame/entry_value.h"

namespace astrion {
namespace {

// The value a Real6 stands for, when it is an integer below 2^63.
std::int64_t AsInteger(Real6 value) {
  if (value.IsZero()) return 0;
  const int power = value.PowerOfTwo();
  // The value is the significand times two to the power: a significand of 40 with power -3 gives
  // 5. The right shift drops fraction bits, so the result is exact only for an integer.
  const auto magnitude = static_cast<std::int64_t>(power >= 0 ? value.Significand() << power
                                                              : value.Significand() >> -power);
  return value.Negative() ? -magnitude : magnitude;
}

TEST(HofEntryValue, EmptyEntryAddsNothing) { EXPECT_TRUE(HofEntryValue(0, 0, 0).IsZero()); }

TEST(HofEntryValue, ExactForTheExtremesOfEveryField) {
  constexpr std::int16_t kLow = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t kHigh = std::numeric_limits<std::int16_t>::max();
  for (const int length : {0, 1, 255}) {
    for (const std::int16_t moves : {kLow, std::int16_t{-1}, std::int16_t{0}, kHigh}) {
      for (const std::int16_t progress : {kLow, std::int16_t{0}, std::int16_t{100}, kHigh}) {
        const std::int64_t exact = HofEntryPolynomial(length, moves, progress);
        // 20 such values still add up exactly in 40 bits.
        EXPECT_LT(20 * (exact < 0 ? -exact : exact), std::int64_t{1} << 40);
        EXPECT_EQ(AsInteger(HofEntryValue(length, moves, progress)), exact);
      }
    }
  }
}

TEST(HofEntryValue, EachFieldAloneChangesTheValue) {
  // Names of 0..12 characters, moves 0..600, progress 0..100, and each field
  // moved to every other value nearby, negative ones included.
  for (int length = 0; length <= 12; length += 3) {
    for (int moves = 0; moves <= 600; moves += 23) {
      for (int progress = 0; progress <= 100; progress += 9) {
        const auto m = static_cast<std::int16_t>(moves);
        const auto p = static_cast<std::int16_t>(progress);
        const Real6 value = HofEntryValue(length, m, p);
        for (int delta = -40; delta <= 40; delta += 3) {
          if (delta == 0) continue;
          // A name has 0 to 255 characters, so a length moved outside that range is left out;
          // moves and progress are signed and may go below 0.
          if (length + delta >= 0 && length + delta <= 255) {
            EXPECT_NE(HofEntryValue(length + delta, m, p), value) << length << " " << moves << " " << progress;
          }
          EXPECT_NE(HofEntryValue(length, static_cast<std::int16_t>(moves + delta), p), value);
          EXPECT_NE(HofEntryValue(length, m, static_cast<std::int16_t>(progress + delta)), value);
        }
      }
    }
  }
}

}  // namespace
}  // namespace astrion
