// The game-state messages of a two-player game: fields "#", a key, "*", a
// decimal value and 0xF5. U passes or keeps the turn; R, F and Z carry the
// sender's ships found, progress and moves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/short_string.h"

namespace astrion {

// Walks a received message field by field, as the receiver has always split
// it: "#" starts collecting the key, "*" the value, 0xF5 ends the field and
// drops the "#" and "*" collected with them.
class FieldScanner {
 public:
  explicit FieldScanner(const ShortString& message) : message_(message) {}
  // The next field; false when the message holds no further terminator.
  bool Next(ShortString& key, ShortString& value);

 private:
  const ShortString& message_;
  std::size_t at_ = 0;
};

// A value as the receiver reads it: a decimal whole number after optional
// leading blanks, with an optional sign; anything else is 0. Only the low
// 16 bits count, as a signed number.
std::int16_t FieldNumber(const ShortString& value);
// The same value whole, as it was sent: 0 where it does not convert or does
// not fit 32 bits.
std::int32_t FieldValue(const ShortString& value);

}  // namespace astrion
