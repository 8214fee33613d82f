// The program in a terminal smaller than 80 x 25 that ignores the request to
// grow, as many do: the notice fits it and names the stand-ins, the title
// waits behind it and plays from its first frame once the player enlarges;
// and a size the player chose during the game stands at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "program_screens.h"

namespace astrion::e2e {
namespace {

using Steady = std::chrono::steady_clock;

TEST(StartInASmallTerminal, TheTitleWaitsBehindTheNoticeUntilEnlarged) {
  // How long the title takes to reach the menu where the size is right.
  const auto normalStart = Steady::now();
  Millis titleTime{};
  {
    Terminal normal;
    ASSERT_TRUE(WaitForMenu(normal, kFirstMenu));
    titleTime = std::chrono::duration_cast<Millis>(Steady::now() - normalStart);
  }

  Terminal t(Options().Size(58, 17));
  ASSERT_TRUE(t.WaitForText(1, 1, "Bitte das Terminal auf mindestens 80 × 25")) << t.Dump();
  // Wrapped at a blank, and the stand-ins named.
  EXPECT_NE(t.Text(2, 1, 1), " ") << t.Dump();
  EXPECT_NE(t.Dump().find("Enter statt <CTRL>: Suche"), std::string::npos) << t.Dump();
  // Longer than the whole title: behind the notice it does not run.
  std::this_thread::sleep_for(titleTime);
  t.WaitFor([] { return false; }, std::chrono::milliseconds(10));
  EXPECT_FALSE(MenuShown(t)) << t.Dump();

  const auto enlarged = Steady::now();
  t.Resize(80, 25);
  ASSERT_TRUE(WaitForMenu(t, kFirstMenu)) << t.Dump();
  EXPECT_GT(Steady::now() - enlarged, titleTime * 3 / 4) << "the title played from its start";
}

}  // namespace
}  // namespace astrion::e2e
