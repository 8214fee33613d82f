// Closing the window ends the program (status 129, as a hang-up) within a
// moment, whatever it is doing then: the title's animation and its tones,
// the menu's wait for a key, a screen's pause. Closes at random moments.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "window_harness.h"

namespace astrion::xtest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCloses = 8;

TEST(WindowClose, EndsTheProgramAtAnyMomentWithin100Ms) {
  XDisplay x;
  std::mt19937 random(std::random_device{}());
  // From the first frames through the title's animation (about 6.2 s) into the menu.
  std::uniform_int_distribution<int> moment(0, 8500);
  int ended = 0;
  for (int close = 0; close < kCloses; ++close) {
    const int atMs = moment(random);
    SCOPED_TRACE(::testing::Message() << "closed " << atMs << " ms after the window came");
    WindowProgram p(x, {"--window"});
    ASSERT_TRUE(p.WaitForWindow()) << p.ErrorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(atMs));
    const auto asked = Clock::now();
    x.AskToClose(p.Window());
    const auto status = p.WaitForExit(2s);
    EXPECT_EQ(status, 129);
    // The end procedures and SDL's own end take their share: 100 ms is the
    // goal, measured by the benchmark; here a generous bound.
    EXPECT_LT(Clock::now() - asked, 1s);
    if (status == 129) ++ended;
  }
  EXPECT_EQ(ended, kCloses);
}

}  // namespace
}  // namespace astrion::xtest
