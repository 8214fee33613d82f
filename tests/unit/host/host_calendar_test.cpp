/*
 * Checks that a fixed instant becomes the local date of the zone in TZ, and that random digits are
 * evenly spread and repeat when seeded at the same moment. The clock is passed in as a function,
 * except in the spread test, which runs on the default one. TZ belongs to the whole process, so
 * the date test sets it through a scoped object that puts the old value back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/host/host_calendar.h"
#include "platform/host/host_random.h"

namespace astrion {
namespace {

using std::chrono::system_clock;

// 2024-02-29 23:30 UTC.
const system_clock::time_point kLeapNight = system_clock::from_time_t(1709249400);

// Sets TZ for the life of the object.
class TimeZone {
 public:
  // The old value is copied into a string because setenv may invalidate the pointer that getenv
  // returned.
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // A TZ that was absent is removed again, since an empty value would not mean the same as none.
  ~TimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(HostCalendar, TodayIsTheLocalDate) {
  struct Case {
    const char* zone;
    Date date;
  };
  // POSIX zones count west positive: "UTC-14" is fourteen hours ahead.
  for (const Case& c : {Case{"UTC0", {2024, 2, 29}}, Case{"UTC-14", {2024, 3, 1}},
                        Case{"UTC+12", {2024, 2, 29}}}) {
    SCOPED_TRACE(c.zone);
    // Must outlive the Today() call. From 23:30 UTC, UTC-14 gives 13:30 on 1 March and UTC+12
    // gives 11:30 on 29 February.
    const TimeZone zone(c.zone);
    const Date today = HostCalendar([] { return kLeapNight; }).Today();
    EXPECT_EQ(today.year, c.date.year);
    EXPECT_EQ(today.month, c.date.month);
    EXPECT_EQ(today.day, c.date.day);
  }
}

TEST(HostRandom, DigitsAreUniformFromZeroToNine) {
  HostRandom random;
  random.SeedFromTimeOfDay();
  std::array<int, 10> counts{};
  constexpr int kDraws = 20'000;
  for (int i = 0; i < kDraws; ++i) {
    const int digit = random.NextDigit();
    ASSERT_GE(digit, 0);
    ASSERT_LE(digit, 9);
    ++counts[static_cast<std::size_t>(digit)];
  }
  // Seven standard deviations either side: never fails by chance.
  for (int count : counts) EXPECT_NEAR(count, kDraws / 10, 300);
}

TEST(HostRandom, EverySeedingTakesTheTimeOfDayAgain) {
  system_clock::time_point now = kLeapNight;
  // The clock holds a reference, so moving now forward below changes what the next seeding reads.
  HostRandom random([&now] { return now; });
  auto draw = [&random] {
    random.SeedFromTimeOfDay();
    std::string digits;
    for (int i = 0; i < 30; ++i) digits += static_cast<char>('0' + random.NextDigit());
    return digits;
  };
  const std::string first = draw();
  EXPECT_EQ(draw(), first);  // the same moment, the same layout
  now += std::chrono::microseconds(1);
  EXPECT_NE(draw(), first);
}

}  // namespace
}  // namespace astrion
