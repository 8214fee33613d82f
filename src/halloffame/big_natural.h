// A natural number of fixed capacity, enough for the exact arithmetic behind
// the tamper sum: sums of two reals, decimal text and its 15 digits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace astrion {

// The number lies in 32-bit limbs, the lowest first. Limbs from used_ upwards are zero, and the
// limb below used_ is not; BitLength, Compare and Add rely on this, so an operation that can leave
// a zero on top ends with Trim.
class BigNatural {
 public:
  static constexpr std::size_t kLimbs = 40;  // 1280 bits, far above any use here
  static constexpr int kBits = static_cast<int>(kLimbs) * 32;

  constexpr BigNatural() = default;
  constexpr explicit BigNatural(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    used_ = limbs_[1] != 0 ? 2 : (limbs_[0] != 0 ? 1 : 0);
  }

  constexpr bool IsZero() const { return used_ == 0; }
  constexpr int BitLength() const {
    if (used_ == 0) return 0;
    // Full limbs below the top one count 32 bits each: 2^32 has two limbs and gives 32 + 1 = 33.
    int bits = static_cast<int>(used_ - 1) * 32;
    for (std::uint32_t top = limbs_[used_ - 1]; top != 0; top >>= 1) ++bits;
    return bits;
  }
  // Bits carried beyond the capacity are dropped; callers stay far below it.
  constexpr void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < used_; ++i) {
      // Cannot overflow: the largest product plus the largest carry stays below 2^64.
      const std::uint64_t product = static_cast<std::uint64_t>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    // For zero the loop does not run and the addend becomes the first limb, so a number can be
    // built up digit by digit from zero.
    if (carry != 0 && used_ < kLimbs) limbs_[used_++] = static_cast<std::uint32_t>(carry);
    Trim();
  }
  constexpr void MultiplyByPowerOfTen(int exponent) {
    // 10^9 is the largest power of ten that fits a limb. An exponent of 20 takes two such steps
    // and a last one by 100.
    for (; exponent >= 9; exponent -= 9) MultiplyAdd(1000000000u, 0);
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent) rest *= 10;
    MultiplyAdd(rest, 0);
  }
  constexpr void ShiftLeft(int bits) {
    if (used_ == 0 || bits <= 0) return;
    const std::size_t limbShift = static_cast<std::size_t>(bits / 32);
    const int bitShift = bits % 32;
    if (limbShift >= kLimbs) {
      *this = BigNatural();
      return;
    }
    std::array<std::uint32_t, kLimbs> shifted{};
    for (std::size_t i = 0; i < used_ && i + limbShift < kLimbs; ++i) {
      // The upper half catches the bits pushed into the next limb. It is zero for a bitShift of 0,
      // which needs no case of its own.
      const std::uint64_t wide = static_cast<std::uint64_t>(limbs_[i]) << bitShift;
      shifted[i + limbShift] |= static_cast<std::uint32_t>(wide);
      if (i + limbShift + 1 < kLimbs) shifted[i + limbShift + 1] |= static_cast<std::uint32_t>(wide >> 32);
    }
    limbs_ = shifted;
    used_ = kLimbs;
    Trim();
  }
  constexpr void ShiftRightOne() {
    for (std::size_t i = 0; i < used_; ++i) {
      // Going upwards, the next limb is still unshifted when its lowest bit is taken over.
      const std::uint32_t next = i + 1 < used_ ? limbs_[i + 1] : 0u;
      limbs_[i] = (limbs_[i] >> 1) | (next << 31);
    }
    Trim();
  }
  constexpr void Add(const BigNatural& other) {
    const std::size_t count = used_ > other.used_ ? used_ : other.used_;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < count; ++i) {
      // Reads the shorter number beyond its used_, where its limbs are zero.
      const std::uint64_t sum = static_cast<std::uint64_t>(limbs_[i]) + other.limbs_[i] + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    used_ = count;
    if (carry != 0 && used_ < kLimbs) limbs_[used_++] = static_cast<std::uint32_t>(carry);
  }
  // Requires *this >= other.
  constexpr void Subtract(const BigNatural& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      std::int64_t difference = static_cast<std::int64_t>(limbs_[i]) - borrow;
      if (i < other.used_) difference -= other.limbs_[i];
      borrow = difference < 0 ? 1 : 0;
      // A negative difference borrows 2^32 from the next limb: 0 - 1 becomes 4294967295 with a
      // borrow of 1.
      limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    Trim();
  }

  friend constexpr int Compare(const BigNatural& a, const BigNatural& b) {
    if (a.used_ != b.used_) return a.used_ < b.used_ ? -1 : 1;
    for (std::size_t i = a.used_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  // floor(*this / divisor), leaving the remainder in *this. The quotient must
  // stay below 2^63, which holds for every use here (at most 57 bits).
  constexpr std::uint64_t DivideSmallQuotient(BigNatural divisor) {
    // A zero divisor also gives 0 and leaves the number as it was.
    if (divisor.IsZero() || Compare(*this, divisor) < 0) return 0;
    // Binary long division: the divisor is shifted up to the same bit length, then tried and
    // halved once per quotient bit. For 100 / 7 the shift is 4, and 112, 56, 28, 14 and 7 give the
    // bits 01110, which is 14, with 2 left over.
    const int shift = BitLength() - divisor.BitLength();
    // Too large a quotient is reported as the highest value, with the number unchanged.
    if (shift >= 63) return UINT64_MAX;
    divisor.ShiftLeft(shift);
    std::uint64_t quotient = 0;
    for (int bit = shift; bit >= 0; --bit) {
      quotient <<= 1;
      if (Compare(*this, divisor) >= 0) {
        Subtract(divisor);
        quotient |= 1;
      }
      divisor.ShiftRightOne();
    }
    return quotient;
  }

 private:
  constexpr void Trim() {
    while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
  }

  std::array<std::uint32_t, kLimbs> limbs_{};
  std::size_t used_ = 0;
};

}  // namespace astrion
