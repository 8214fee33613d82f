// The VGA's blink phases, pinned to times worked out from its 70.086 Hz
// frame rate: 8 frames are 114,145.5 us, 16 frames 228,291.0 us.
#include "platform/vga/vga_clock.h"

#include <gtest/gtest.h>

namespace astrion::vga {
namespace {

constexpr Microseconds Us(std::int64_t count) { return Microseconds{count}; }

TEST(VgaClock, TheCursorFlipsEveryEightFramesAndBlinkingTextEverySixteen) {
  const struct {
    std::int64_t elapsed;
    BlinkPhases phases;
  } kCases[] = {
      {0, {true, true}},
      {114'145, {true, true}},
      {114'146, {false, true}},  // frame 8
      {228'290, {false, true}},
      {228'291, {true, false}},  // frame 16
      {342'437, {false, false}},  // frame 24
      {456'582, {true, true}},   // frame 32: about twice a second
      {22'829'095, {false, false}},
      {22'829'096, {true, true}},  // frame 1600: no drift after 100 flips
      // Ten days are 60,554,304 frames exactly, a whole number of periods.
      {864'000'000'000 - 1, {false, false}},
      {864'000'000'000, {true, true}},
  };
  for (const auto& c : kCases) EXPECT_EQ(PhasesAt(Us(c.elapsed)), c.phases) << c.elapsed;
  EXPECT_EQ(PhasesAt(Us(-5)), (BlinkPhases{true, true})) << "before the start";
}

TEST(VgaClock, TheNextChangeIsTheNextFlipOfAPhaseThePictureShows) {
  const PhaseDependence kCursor{true, false};
  const PhaseDependence kCursorAndText{true, true};
  const PhaseDependence kText{false, true};
  const struct {
    std::int64_t elapsed;
    PhaseDependence shows;
    std::int64_t next;
  } kCases[] = {
      {0, kCursor, 114'146},
      {0, kCursorAndText, 114'146},
      {0, kText, 228'291},  // no cursor: no wake-up at the cursor's flips
      {114'146, kCursor, 228'291},
      {228'290, kText, 228'291},
      {228'291, kText, 456'582},
      {22'829'000, kText, 22'829'096},
      {864'000'000'000 - 1, kCursor, 864'000'000'000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.elapsed);
    const auto next = NextPictureChange(Us(c.elapsed), c.shows);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->count(), c.next);
  }
  EXPECT_FALSE(NextPictureChange(Us(0), PhaseDependence{false, false}).has_value());
}

TEST(VgaClock, TheLastMomentBlinkingTextWasShown) {
  const struct {
    std::int64_t elapsed;
    std::int64_t shown;
  } kCases[] = {{0, 0}, {228'290, 0}, {300'000, 0}, {456'581, 0}, {456'582, 456'582}, {700'000, 456'582}};
  for (const auto& c : kCases) {
    EXPECT_EQ(TextShownAt(Us(c.elapsed)).count(), c.shown) << c.elapsed;
    EXPECT_TRUE(PhasesAt(TextShownAt(Us(c.elapsed))).blinkingTextShown) << c.elapsed;
  }
}

}  // namespace
}  // namespace astrion::vga
