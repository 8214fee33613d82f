/*
 * Pins down the six-byte Real6 number bit by bit: its layout, the reading of decimal text,
 * addition and the printed sum line. Expected values are often built with FromParts from a sign,
 * an exponent byte and a 40-bit significand, so that an error of one unit shows. The value is the
 * significand times 2^(exponent - 168), so byte 129 with 2^39 is 1.0. The last test joins the
 * parts: FormatReal6 writes a value and ParseReal6 must read the same one back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "halloffame/entry_value.h"
#include "halloffame/real6_arithmetic.h"

namespace astrion {
namespace {

constexpr std::uint64_t kOne = Real6::kImplicitOne;  // the significand of 1.0, 2^39

Real6 Parse(std::string_view text) {
  Real6 value;
  EXPECT_TRUE(ParseReal6(text, value)) << text;
  return value;
}

std::string Format(Real6 value) { return std::string(FormatReal6(value).View()); }

TEST(Real6, ZeroIsOneValueWhateverTheOtherBytesHold) {
  EXPECT_TRUE(Real6().IsZero());
  // Exponent byte 0 alone makes a zero; the 0x85 in the last byte even has the sign bit set, yet
  // there is no negative zero.
  EXPECT_EQ(Real6::FromBytes({0, 1, 2, 3, 4, 0x85}), Real6());
  EXPECT_EQ(Parse("-0"), Real6());
  EXPECT_EQ(Parse("0.000E+99999"), Real6());
  EXPECT_EQ(Real6FromInteger(0), Real6());
}

TEST(Real6, BytesFollowTheLayout) {
  // 1.5: exponent byte 129 + 0, fraction .1000... in the top bit of byte 5.
  EXPECT_EQ(Real6FromInteger(3).Bytes(), (std::array<std::uint8_t, 6>{130, 0, 0, 0, 0, 0x40}));
  // 0xC0 is the sign bit 0x80 plus the fraction bit 0x40. The leading 1 of the significand is not
  // stored, which is why 1.0 below has five zero bytes.
  EXPECT_EQ(Parse("-1.5").Bytes(), (std::array<std::uint8_t, 6>{129, 0, 0, 0, 0, 0xC0}));
  EXPECT_EQ(Real6FromInteger(1).Bytes(), (std::array<std::uint8_t, 6>{129, 0, 0, 0, 0, 0}));
}

TEST(Real6, DecimalTextRoundsToNearestWithTiesAwayFromZero) {
  struct Case {
    std::string_view text;
    bool negative;
    int exponent;
    std::uint64_t significand;
  };
  // 1234.5 is 2469 / 2, and the shift by 28 brings the top bit of 2469 from 2^11 to 2^39; the
  // exponent is 129 + 10 because 1234.5 lies between 2^10 and 2^11. From 2^40 up to 2^41 one unit
  // is 2, so odd integers there are ties.
  const Case cases[] = {
      {"1234.5", false, 129 + 10, 2469ull << 28},
      {"1.2345E3", false, 129 + 10, 2469ull << 28},
      {"0.1", false, 125, 879609302221},           // 2^43 / 10 = ...220.8
      {".5", false, 128, kOne},
      {"5.", false, 131, 5 * kOne / 4},
      {"+0.333333333333333333333333333333", false, 127, 733007751851},
      // 2^40 + 1 lies halfway between 2^40 and 2^40 + 2: away from zero.
      {"1099511627777", false, 169, kOne + 1},
      {"-1099511627777", true, 169, kOne + 1},
      // 2^40 + 5, halfway between +4 and +6 (to even would give +4).
      {"1099511627781", false, 169, kOne + 3},
      {"1099511627776.999", false, 169, kOne},
      {"1099511627777.001", false, 169, kOne + 1},
      {"1099511627777E-3", false, 159, 562949953422},  // 1099511627.777: .824 of a unit up
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.text), Real6::FromParts(c.negative, static_cast<std::uint8_t>(c.exponent), c.significand))
        << c.text;
  }
}

TEST(Real6, TextThatIsNoNumberOrTooLargeIsRefused) {
  for (std::string_view text : {"", "+", "-", ".", "1.2.3", "E5", "1E", "1E+", "12a", "--1", "1 2", "0x10",
                                "1E39", "-2E38", "99999999999999999999999999999999999999999"}) {
    Real6 value;
    EXPECT_FALSE(ParseReal6(text, value)) << text;
  }
  // Too small is no error, unlike too large: 1E-45 is below the smallest value, 2^-128, and
  // becomes zero.
  Real6 value;
  EXPECT_TRUE(ParseReal6("1.7E38", value));
  EXPECT_TRUE(ParseReal6("1E-45", value));
  EXPECT_TRUE(value.IsZero());
}

TEST(Real6, AdditionIsExactThenRounded) {
  const Real6 one = Real6FromInteger(1);
  const Real6 halfUnit = Real6::FromParts(false, 129 - 40, kOne);     // 2^-40, half of 1.0's unit
  const Real6 quarterUnit = Real6::FromParts(false, 129 - 41, kOne);  // 2^-41
  // 1 + 2^-40 is a tie and goes up to the next significand, and the negative sum mirrors it; 2^-41
  // is less than half a unit and drops out.
  EXPECT_EQ(Add(one, halfUnit), Real6::FromParts(false, 129, kOne + 1));
  EXPECT_EQ(Add(Parse("-1"), Real6::FromParts(true, 129 - 40, kOne)), Real6::FromParts(true, 129, kOne + 1));
  EXPECT_EQ(Add(one, quarterUnit), one);
  EXPECT_EQ(Add(one, Real6::FromParts(true, 129 - 100, kOne)), one);
  EXPECT_EQ(Add(one, Parse("-1")), Real6());
  EXPECT_EQ(Add(Real6FromInteger(3), Parse("-1")), Real6FromInteger(2));
  // (2^40 - 1) - (2^40 - 2) cancels all but the lowest bit, which must move up 39 places to make a
  // full significand again.
  EXPECT_EQ(Add(Real6FromInteger(1099511627775), Real6FromInteger(-1099511627774)), one);
  EXPECT_EQ(Add(Real6(), Real6FromInteger(-7)), Real6FromInteger(-7));
  // Just below 2^41: the sum carries into the next binade.
  EXPECT_EQ(Add(Real6FromInteger(2199023255550), Real6FromInteger(1)), Real6FromInteger(2199023255552));
}

TEST(Real6, SumLineHasFifteenDigitsRoundedOnTheSixteenth) {
  struct Case {
    bool negative;
    std::uint64_t significand;
    int powerOfTwo;
    std::string_view line;
  };
  // The significand need not fill 40 bits here, and may exceed them: 2469 * 2^-1 is 1234.5. The
  // two lines ending in 3455 and 3454 show the sixteenth digit rounding up from 5 and down from 4.
  const Case cases[] = {
      {false, 0, 0, " 0.00000000000000E+0000"},
      {false, 2469, -1, " 1.23450000000000E+0003"},
      {true, 1, -1, "-5.00000000000000E-0001"},
      {false, 1, 0, " 1.00000000000000E+0000"},
      {false, 1234567890123455, 0, " 1.23456789012346E+0015"},
      {false, 1234567890123454, 0, " 1.23456789012345E+0015"},
      {false, 9999999999999994, 0, " 9.99999999999999E+0015"},
      // The carry out of the first digit raises the exponent.
      {false, 9999999999999995, 0, " 1.00000000000000E+0016"},
      {true, 1999999999999999, -1, "-1.00000000000000E+0015"},  // 999999999999999.5
      {false, kOne, -128 - 39, " 2.93873587705572E-0039"},       // the smallest Real6
      {false, 2 * kOne - 1, 87, " 1.70141183460314E+0038"},      // the largest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(FormatScientific(c.negative, c.significand, c.powerOfTwo).View()), c.line)
        << c.significand << " * 2^" << c.powerOfTwo;
  }
  EXPECT_EQ(Format(Parse("1234.5")), " 1.23450000000000E+0003");
  // 0.1 is 0.1000000000000227373675... in Real6.
  EXPECT_EQ(Format(Parse("-0.1")), "-1.00000000000023E-0001");
}

// The load compares sums exactly, so every Real6 must come back from its line.
TEST(Real6, EveryValueReadsBackIdenticalFromItsSumLine) {
  std::mt19937_64 random(20260101);
  // ASSERT leaves only the lambda, so one failing value does not stop the loops below.
  const auto roundTrip = [](Real6 value) {
    Real6 back;
    const ShortString line = FormatReal6(value);
    // A sign or blank, one digit, the point, 14 digits and a six-character exponent make 23.
    ASSERT_EQ(line.Length(), 23u);
    // The file reader skips the blank that stands for a plus sign.
    const std::string_view text = line.View().substr(line[0] == ' ' ? 1 : 0);
    ASSERT_TRUE(ParseReal6(text, back)) << line.View();
    ASSERT_EQ(back, value) << line.View();
  };
  for (int exponent = 1; exponent <= 255; ++exponent) {
    for (const bool negative : {false, true}) {
      const auto e = static_cast<std::uint8_t>(exponent);
      roundTrip(Real6::FromParts(negative, e, kOne));
      roundTrip(Real6::FromParts(negative, e, 2 * kOne - 1));
      // Keeping 39 random bits and setting the one above them holds the significand between the
      // two bounds tried just before.
      for (int i = 0; i < 200; ++i) roundTrip(Real6::FromParts(negative, e, kOne | (random() & (kOne - 1))));
    }
  }
  // Sums of the sizes a save writes.
  for (int i = 0; i < 20000; ++i) {
    Real6 sum;
    for (int entry = 0; entry < 20; ++entry) {
      sum = Add(sum, HofEntryValue(static_cast<int>(random() % 256), static_cast<std::int16_t>(random()),
                                   static_cast<std::int16_t>(random())));
    }
    roundTrip(sum);
  }
}

}  // namespace
}  // namespace astrion
