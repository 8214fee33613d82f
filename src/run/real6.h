// The 6-byte real of the tamper sum. Byte 0 is the exponent biased by 129 (0
// means zero); bytes 1..5 hold the 39-bit fraction from the least to the most
// significant byte, with an implicit leading one (a 40-bit significand); the
// top bit of byte 5 is the sign. Value = significand * 2^(exponent - 129 - 39).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace astrion {

class Real6 {
 public:
  static constexpr int kSignificandBits = 40;
  static constexpr std::uint64_t kImplicitOne = std::uint64_t{1} << (kSignificandBits - 1);
  static constexpr int kBias = 129;

  constexpr Real6() = default;
  // Any six bytes: an exponent byte of 0 gives the one zero.
  static constexpr Real6 FromBytes(const std::array<std::uint8_t, 6>& bytes) {
    Real6 value;
    if (bytes[0] != 0) value.bytes_ = bytes;
    return value;
  }
  // significand is the full 40 bits, implicit one included (2^39 .. 2^40 - 1);
  // exponent 1..255.
  static constexpr Real6 FromParts(bool negative, std::uint8_t exponent, std::uint64_t significand) {
    std::array<std::uint8_t, 6> bytes{};
    bytes[0] = exponent;
    const std::uint64_t fraction = significand & (kImplicitOne - 1);
    for (int i = 0; i < 5; ++i) bytes[static_cast<std::size_t>(1 + i)] = static_cast<std::uint8_t>(fraction >> (8 * i));
    if (negative) bytes[5] = static_cast<std::uint8_t>(bytes[5] | 0x80);
    return FromBytes(bytes);
  }

  constexpr const std::array<std::uint8_t, 6>& Bytes() const { return bytes_; }
  constexpr bool IsZero() const { return bytes_[0] == 0; }
  constexpr bool Negative() const { return (bytes_[5] & 0x80) != 0; }
  constexpr std::uint8_t Exponent() const { return bytes_[0]; }
  constexpr std::uint64_t Significand() const {
    if (IsZero()) return 0;
    std::uint64_t fraction = bytes_[5] & 0x7Fu;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes_[static_cast<std::size_t>(i)];
    return kImplicitOne | fraction;
  }
  // The value is Significand() * 2^PowerOfTwo().
  constexpr int PowerOfTwo() const { return Exponent() - kBias - (kSignificandBits - 1); }

  friend constexpr bool operator==(const Real6&, const Real6&) = default;

 private:
  std::array<std::uint8_t, 6> bytes_{};
};

}  // namespace astrion
