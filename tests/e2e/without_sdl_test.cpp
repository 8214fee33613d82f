// The program built without SDL: the terminal game alone. The window is
// refused with a line that names the package bringing it, and a game
// without --mute ends with one line that says it had no sound.
#include <gtest/gtest.h>

#include <algorithm>

#include "program_screens.h"

namespace astrion::e2e {
namespace {

#if !ASTRION_SDL

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(WithoutSdl, WindowIsRefusedWithThePackageThatBringsIt) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--window"}, std::vector<std::string>{"--window", "--mute", "--aspect"}}) {
    Terminal t(Options().Arguments(arguments));
    EXPECT_EQ(t.WaitForExit(5s), 69) << arguments.size();
    EXPECT_EQ(Lines(t.ErrorOutput()), 1) << t.ErrorOutput();
    EXPECT_NE(t.ErrorOutput().find("astrion-sdl"), std::string::npos) << t.ErrorOutput();
    EXPECT_EQ(t.Output().find('\x1b'), std::string::npos) << "the terminal was touched";
  }
}

TEST(WithoutSdl, GameSaysOnceAtItsEndThatItHadNoSound) {
  struct Case {
    std::vector<std::string> arguments;
    int lines;
  };
  for (const Case& c : {Case{{}, 1}, Case{{"--mute"}, 0}}) {
    Terminal t(Options().Arguments(c.arguments));
    ASSERT_TRUE(WaitForMenu(t, kFirstMenu)) << t.Dump();
    t.Tap(Key::kEsc);
    ASSERT_EQ(t.WaitForExit(5s), 0) << t.Dump();
    EXPECT_EQ(Lines(t.ErrorOutput()), c.lines) << t.ErrorOutput();
    if (c.lines == 1) {
      EXPECT_NE(t.ErrorOutput().find("without sound"), std::string::npos) << t.ErrorOutput();
    }
  }
}

#endif

}  // namespace
}  // namespace astrion::e2e
