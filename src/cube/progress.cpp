#include "cube/progress.h"

#include <cmath>

#include "cube/cube.h"

namespace astrion {

namespace {

constexpr int kSignificandBits = 64;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

// A non-negative value significand * 2^exponent; the significand has its top
// bit set, or is 0 for the value 0.
struct Extended {
  std::uint64_t significand = 0;
  int exponent = 0;
};

// Rounds to nearest, ties to even, given the bit after the last kept one and
// whether anything below it was set. A carry out renormalises.
Extended RoundNearestEven(Extended value, bool roundBit, bool sticky) {
  if (roundBit && (sticky || (value.significand & 1u) != 0)) {
    ++value.significand;
    if (value.significand == 0) {
      value.significand = kTopBit;
      ++value.exponent;
    }
  }
  return value;
}

// numerator / denominator, both small positive integers, rounded to 64 bits.
Extended Divide(std::uint64_t numerator, std::uint64_t denominator) {
  if (numerator == 0) return {};
  int exponent = 0;
  // Bring the remainder into [denominator, 2 * denominator): the first
  // quotient bit is then 1.
  while (numerator < denominator) {
    numerator <<= 1;
    --exponent;
  }
  while (numerator >= 2 * denominator) {
    denominator <<= 1;
    ++exponent;
  }
  std::uint64_t quotient = 0;
  for (int bit = 0; bit < kSignificandBits; ++bit) {
    quotient <<= 1;
    if (numerator >= denominator) {
      numerator -= denominator;
      quotient |= 1u;
    }
    numerator <<= 1;
  }
  const bool roundBit = numerator >= denominator;
  if (roundBit) numerator -= denominator;
  return RoundNearestEven({quotient, exponent - (kSignificandBits - 1)}, roundBit, numerator != 0);
}

// value * factor for a factor below 2^16, rounded to 64 bits.
Extended Multiply(Extended value, std::uint32_t factor) {
  if (value.significand == 0 || factor == 0) return {};
  const std::uint64_t low = (value.significand & 0xFFFFFFFFu) * factor;
  const std::uint64_t high = (value.significand >> 32) * factor + (low >> 32);
  const std::uint64_t lowPart = low & 0xFFFFFFFFu;
  // The product is high * 2^32 + lowPart, up to 71 bits; keep its top 64.
  int shift = 0;
  while ((high >> (32 + shift)) != 0) ++shift;
  if (shift == 0) return {(high << 32) | lowPart, value.exponent};
  const std::uint64_t kept = (high << (32 - shift)) | (lowPart >> shift);
  const std::uint64_t droppedMask = (std::uint64_t{1} << shift) - 1;
  const std::uint64_t dropped = lowPart & droppedMask;
  const bool roundBit = ((dropped >> (shift - 1)) & 1u) != 0;
  const bool sticky = (dropped & (droppedMask >> 1)) != 0;
  return RoundNearestEven({kept, value.exponent + shift}, roundBit, sticky);
}

// To the nearest integer, ties to even; values here are far below 2^63.
std::int32_t ToNearestInteger(Extended value) {
  if (value.significand == 0) return 0;
  // 2^63 and more is far beyond any percentage.
  if (value.exponent >= 0) return std::numeric_limits<std::int32_t>::max();
  const int fractionBits = -value.exponent;
  if (fractionBits > kSignificandBits) return 0;  // below one half
  if (fractionBits == kSignificandBits) {
    // In [0.5, 1): exactly one half rounds to the even 0.
    return value.significand == kTopBit ? 0 : 1;
  }
  const std::uint64_t whole = value.significand >> fractionBits;
  const std::uint64_t fraction = value.significand & ((std::uint64_t{1} << fractionBits) - 1);
  const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
  const bool up = fraction > half || (fraction == half && (whole & 1u) != 0);
  return static_cast<std::int32_t>(whole + (up ? 1u : 0u));
}

}  // namespace

std::int32_t ProgressInExtendedFloat(int known) {
  // volatile keeps every operation at run time in the long double format, so
  // neither constant folding nor a wider intermediate changes the rounding.
  volatile long double cells = static_cast<long double>(known);
  volatile long double share = cells / 1000.0L;
  volatile long double percent = share * 100.0L;
  const long double value = percent;
  const long double whole = std::floor(value);
  const long double fraction = value - whole;  // exact: both lie in one binade's grid
  long double rounded = whole;
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L)) rounded += 1.0L;
  return static_cast<std::int32_t>(rounded);
}

std::int32_t ProgressInIntegerEmulation(int known) {
  if (known <= 0) return 0;
  const Extended share = Divide(static_cast<std::uint64_t>(known), 1000);
  return ToNearestInteger(Multiply(share, 100));
}

void ComputeProgress(Run& run) {
  int unprobed = 0;
  for (const std::uint8_t cell : run.cube.SectorGrid) unprobed += cell == CellUnprobed ? 1 : 0;
  run.counters.MyProgress = ProgressPercent(kCellCount - unprobed);
}

}  // namespace astrion
