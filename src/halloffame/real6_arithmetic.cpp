/*
 * Turns integers, sums and decimal text into 6-byte reals, and reals back into text, using big
 * natural numbers so that nothing is lost on the way. Integers, sums and parsed text all end in
 * RoundExact, which rounds a fraction times a power of two once and builds the significand and
 * exponent byte. Formatting goes the other way: it scales the binary value by a power of ten and
 * rounds the quotient to 15 digits. No state is kept between calls. A result that is too large
 * fails only in parsing; the other conversions keep the clamped value.
 */
#include "halloffame/real6_arithmetic.h"

#include "halloffame/big_natural.h"

namespace astrion {

namespace {

// One past the largest significand; a normalised one lies in [2^39, 2^40).
constexpr std::uint64_t kSignificandLimit = std::uint64_t{1} << Real6::kSignificandBits;
constexpr std::uint64_t kFifteenDigits = 1000000000000000ull;  // 10^15
constexpr int kMaxExponentByte = 255;
// Longer texts are no number field of the file; the bound keeps the exact
// arithmetic inside BigNatural's capacity.
constexpr std::size_t kMaxRealText = 64;
// 10^39 is beyond the largest Real6 (about 1.7 * 10^38), 10^-40 below the smallest.
constexpr int kDecimalOverflow = 39;
constexpr int kDecimalUnderflow = -40;

// When overflow is set, value already holds the largest magnitude with the right sign, so a caller
// may use it or refuse it.
struct Rounded {
  Real6 value;
  bool overflow = false;
};

Real6 LargestMagnitude(bool negative) {
  return Real6::FromParts(negative, kMaxExponentByte, kSignificandLimit - 1);
}

// Rounds numerator / denominator * 2^powerOfTwo (numerator > 0) to a Real6.
Rounded RoundExact(bool negative, const BigNatural& numerator, const BigNatural& denominator,
                   int powerOfTwo) {
  // Zero has no top bit to normalise by, so it leaves here, always without a sign.
  if (numerator.IsZero()) return {};
  // With this shift the quotient lies in [2^39, 2^41).
  int shift = Real6::kSignificandBits - numerator.BitLength() + denominator.BitLength();
  // A negative count shifts the denominator up instead of the numerator down, so no bits are lost
  // before the division.
  const auto quotient = [&](int bits) {
    BigNatural n = numerator;
    BigNatural d = denominator;
    if (bits >= 0) {
      n.ShiftLeft(bits);
    } else {
      d.ShiftLeft(-bits);
    }
    return n.DivideSmallQuotient(d);
  };
  std::uint64_t q = quotient(shift);
  // The bit lengths fix the quotient only to within a factor of four, so one more bit may be
  // needed. For 1/3 the first shift is 41 and gives about 0.67 * 2^40; 42 gives about 1.33 * 2^40,
  // which has the 41 bits wanted.
  if (q < kSignificandLimit) q = quotient(++shift);
  // q holds the 40 bits and the first bit below them: when that bit is set the
  // rest is at least half a unit, and a tie goes away from zero too.
  std::uint64_t significand = (q >> 1) + (q & 1);
  // One unit of q is worth 2^(powerOfTwo - shift), and dropping its lowest bit doubles that. The
  // value 1 has shift 40 and q = 2^40, so the significand is 2^39 and the power -39.
  int power = powerOfTwo - shift + 1;
  // Rounding up forty set bits gives 2^40, one bit too long. Halving it is exact, and the power
  // makes up for it.
  if (significand == kSignificandLimit) {
    significand >>= 1;
    ++power;
  }
  // The byte stores the place of the significand's top bit plus the bias: for the value 1 the
  // power -39 cancels the 39 and leaves kBias itself.
  const int exponent = power + Real6::kBias + Real6::kSignificandBits - 1;
  if (exponent > kMaxExponentByte) return {LargestMagnitude(negative), true};
  // Too small for the lowest exponent byte: the result is zero, not an error.
  if (exponent < 1) return {};
  return {Real6::FromParts(negative, static_cast<std::uint8_t>(exponent), significand), false};
}

BigNatural PowerOfTen(int exponent) {
  BigNatural value(1);
  value.MultiplyByPowerOfTen(exponent);
  return value;
}

// The built-in division cuts toward zero, but the decimal exponent of a value below 1 has to go
// down: -1 / 4 gives -1 here, not 0. The denominator must be positive.
int FloorDivide(int numerator, int denominator) {
  const int quotient = numerator / denominator;
  return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Writes exactly count digits, filled from the right with leading zeros: 38 with count 4 becomes
// "0038". Digits beyond count are lost, and count may not exceed the 20 of the buffer.
void AppendDigits(ShortString& out, std::uint64_t value, int count) {
  char digits[20] = {};
  for (int i = count - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.Append(std::string_view(digits, static_cast<std::size_t>(count)));
}

}  // namespace

Real6 Real6FromInteger(std::int64_t value) {
  const bool negative = value < 0;
  // Negated as an unsigned number, because the lowest int64 has no positive counterpart and
  // negating it directly would overflow.
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return RoundExact(negative, BigNatural(magnitude), BigNatural(1), 0).value;
}

Real6 Add(Real6 a, Real6 b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  // Both values are brought to the smaller power by shifting up, which keeps every bit. With
  // powers -39 and -36 the second significand moves 3 bits.
  const int low = a.PowerOfTwo() < b.PowerOfTwo() ? a.PowerOfTwo() : b.PowerOfTwo();
  BigNatural x(a.Significand());
  x.ShiftLeft(a.PowerOfTwo() - low);
  BigNatural y(b.Significand());
  y.ShiftLeft(b.PowerOfTwo() - low);
  bool negative = a.Negative();
  if (a.Negative() == b.Negative()) {
    x.Add(y);
  } else {
    // A natural number cannot go below zero, so the smaller is taken from the larger, whose sign
    // the result gets: 3 + (-5) computes 5 - 3 and takes the minus from b.
    const int order = Compare(x, y);
    if (order == 0) return Real6();
    if (order > 0) {
      x.Subtract(y);
    } else {
      y.Subtract(x);
      x = y;
      negative = b.Negative();
    }
  }
  return RoundExact(negative, x, BigNatural(1), low).value;
}

// value is written only when the result is true; after a failure the caller still has its old one.
bool ParseReal6(std::string_view text, Real6& value) {
  if (text.size() > kMaxRealText) return false;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  BigNatural digits;
  int significantDigits = 0;
  int scale = 0;
  bool anyDigit = false;
  const auto takeDigit = [&](char c) {
    anyDigit = true;
    digits.MultiplyAdd(10, static_cast<std::uint32_t>(c - '0'));
    // Leading zeros are not counted, since digits is still zero then. "0.0012" gives digits 12,
    // significantDigits 2 and scale -4, hence order -2: a value in [10^-3, 10^-2).
    if (!digits.IsZero()) ++significantDigits;
  };
  for (; i < text.size() && IsDigit(text[i]); ++i) takeDigit(text[i]);
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      takeDigit(text[i]);
      --scale;
    }
  }
  if (!anyDigit) return false;

  int exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponentNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
    if (i == text.size() || !IsDigit(text[i])) return false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      // Further digits are read but ignored once the exponent has reached 100000. It stays below a
      // million, so it cannot overflow, and is still far outside the range tested below.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponentNegative) exponent = -exponent;
  }
  if (i != text.size()) return false;

  // Comes before the range test, so "0E99999" is zero and not an overflow; a minus sign is lost.
  if (digits.IsZero()) {
    value = Real6();
    return true;
  }
  // The value lies in [10^(order - 1), 10^order).
  const int power = scale + exponent;
  const int order = significantDigits + power;
  // Both tests come before any power of ten is built, so an absurd exponent never reaches the big
  // numbers. "1E39" has order 40 and fails here.
  if (order - 1 >= kDecimalOverflow) return false;
  if (order < kDecimalUnderflow) {
    value = Real6();
    return true;
  }
  BigNatural denominator(1);
  if (power >= 0) {
    digits.MultiplyByPowerOfTen(power);
  } else {
    denominator = PowerOfTen(-power);
  }
  const Rounded rounded = RoundExact(negative, digits, denominator, 0);
  if (rounded.overflow) return false;
  value = rounded.value;
  return true;
}

ShortString FormatScientific(bool negative, std::uint64_t significand, int powerOfTwo) {
  ShortString out;
  if (significand == 0) {
    out.Append(" 0.00000000000000E+0000");
    return out;
  }
  // Counts the significand's bits; it need not be normalised.
  int bits = 0;
  for (std::uint64_t rest = significand; rest != 0; rest >>= 1) ++bits;
  // floor(log10(value)), nearly: 78913 / 2^18 is just below log10(2).
  int decimal = FloorDivide((bits - 1 + powerOfTwo) * 78913, 262144);
  // Sixteen digits: the value times 10^(15 - decimal), cut off.
  const auto sixteenDigits = [&](int decimalExponent) {
    BigNatural numerator(significand);
    BigNatural denominator(1);
    if (powerOfTwo >= 0) {
      numerator.ShiftLeft(powerOfTwo);
    } else {
      denominator.ShiftLeft(-powerOfTwo);
    }
    const int scale = 15 - decimalExponent;
    if (scale >= 0) {
      numerator.MultiplyByPowerOfTen(scale);
    } else {
      denominator.MultiplyByPowerOfTen(-scale);
    }
    return numerator.DivideSmallQuotient(denominator);
  };
  std::uint64_t sixteen = 0;
  // The estimate can be off, so the quotient decides. For 15 the estimate is 0 and gives 15 *
  // 10^15, one digit too many; with decimal 1 it is 15 * 10^14, which has sixteen digits.
  for (;;) {
    sixteen = sixteenDigits(decimal);
    if (sixteen < kFifteenDigits) {
      --decimal;
    } else if (sixteen >= 10 * kFifteenDigits) {
      ++decimal;
    } else {
      break;
    }
  }
  std::uint64_t fifteen = sixteen / 10 + (sixteen % 10 >= 5 ? 1 : 0);
  // Fifteen nines rounded up become 10^15, a sixteenth digit; the number then starts again at 1.0
  // with the next exponent.
  if (fifteen == kFifteenDigits) {
    fifteen /= 10;
    ++decimal;
  }
  const std::uint64_t lead = fifteen / (kFifteenDigits / 10);
  out.Append(negative ? std::string_view("-") : std::string_view(" "));
  out.Append(static_cast<std::uint8_t>('0' + lead));
  out.Append(std::string_view("."));
  AppendDigits(out, fifteen % (kFifteenDigits / 10), 14);
  out.Append(std::string_view(decimal < 0 ? "E-" : "E+"));
  AppendDigits(out, static_cast<std::uint64_t>(decimal < 0 ? -decimal : decimal), 4);
  return out;
}

ShortString FormatReal6(Real6 value) {
  return FormatScientific(value.Negative(), value.Significand(), value.PowerOfTwo());
}

}  // namespace astrion
