/*
 * Turns the injected clock's time into a local date, or a default Date when the conversion fails.
 */
#include "platform/host/host_calendar.h"

#include <ctime>

namespace astrion {

Date HostCalendar::Today() {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now_());
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return Date{};
  // tm_year counts from 1900 and tm_mon from 0.
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace astrion
