// Random digits from a standard engine, seeded from the host's time of day.
#pragma once

#include <random>

#include "platform/calendar.h"
#include "platform/host/host_calendar.h"

namespace astrion {

class HostRandom final : public RandomDigits {
 public:
  explicit HostRandom(WallClock now = &std::chrono::system_clock::now) : now_(std::move(now)) {}
  void SeedFromTimeOfDay() override;
  int NextDigit() override;

 private:
  WallClock now_;
  std::mt19937 engine_;
};

}  // namespace astrion
