// The host's local date.
#pragma once

#include <chrono>
#include <functional>

#include "platform/calendar.h"

namespace astrion {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

class HostCalendar final : public Calendar {
 public:
  explicit HostCalendar(WallClock now = &std::chrono::system_clock::now) : now_(std::move(now)) {}
  // The date in the host's time zone.
  Date Today() override;

 private:
  WallClock now_;
};

}  // namespace astrion
