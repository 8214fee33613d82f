// The arithmetic of the 6-byte real: conversion, addition, and its decimal
// text both ways. Every operation computes its result exactly and then rounds
// it to the nearest Real6, a tie going away from zero.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"
#include "run/real6.h"

namespace astrion {

// Rounded; beyond the largest magnitude the result is that magnitude (no sum
// of the hall of fame comes near it).
Real6 Real6FromInteger(std::int64_t value);
Real6 Add(Real6 a, Real6 b);

// Decimal text: an optional sign, digits with an optional "." and fraction
// digits (at least one digit in all), an optional "E" or "e" with an optional
// sign and digits. False for anything else and for a magnitude beyond the
// largest Real6; a magnitude below the smallest one reads as zero.
bool ParseReal6(std::string_view text, Real6& value);

// The 23-character sum line: sign (blank or "-"), d.dddddddddddddd, "E", the
// exponent's sign and 4 digits. The value is significand * 2^powerOfTwo,
// rounded to 15 significant digits (a 16th digit of 5 or more rounds up).
ShortString FormatScientific(bool negative, std::uint64_t significand, int powerOfTwo);
ShortString FormatReal6(Real6 value);

}  // namespace astrion
