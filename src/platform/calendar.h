// The local date and the random digits of the ship placement.
#pragma once

#include <cstdint>

namespace astrion {

struct Date {
  int year = 1980;
  int month = 1;
  int day = 1;
};

class Calendar {
 public:
  virtual ~Calendar() = default;
  virtual Date Today() = 0;
};

class RandomDigits {
 public:
  virtual ~RandomDigits() = default;
  // Seeds the generator from the time of day.
  virtual void SeedFromTimeOfDay() = 0;
  // A uniformly distributed integer 0..9.
  virtual int NextDigit() = 0;
};

}  // namespace astrion
