// The real program in its window, as a desktop player meets it: started
// without a terminal, the title and menu, the name entry with an umlaut, the
// help and the hall of fame, a solo game steered with Ctrl and Alt alone and
// a held cursor key, the farewell, and the ends by closing and by signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/text_colours.h"
#include "support/child_process.h"
#include "window_harness.h"

namespace astrion::xtest {
namespace {

// The first title plays its animation for about 6.2 s before the menu stands.
constexpr Millis kFirstMenu{20s};

bool MenuShown(const ShownScreen& s) {
  return s.Text(24, 26, 10) == "<ESC> Ende" && s.Text(21, 27, 17) == "<F5> Hall of Fame";
}

bool GameShown(const ShownScreen& s) {
  return s.Text(1, 1, 25) == "   Astrion Vuvav 3O V1.04" && s.Text(25, 19, 13) == "<CTRL>: Suche";
}

std::string Coordinates(int x, int y, int z) {
  return "Suchkoordinaten (x:y:z): " + std::to_string(x) + ":" + std::to_string(y) + ":" + std::to_string(z);
}

// The moves field with the blank after it, so that 1 is not taken for 10.
std::string Moves(int n) { return "gemachte Suchzüge: " + std::to_string(n) + " "; }

::testing::AssertionResult Shows(WindowProgram& p, int row, int column, const std::string& text,
                                 Millis timeout = 10s) {
  if (p.WaitForText(row, column, text, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no \"" << text << "\" at " << column << "," << row << "; the window:\n"
                                       << p.Dump();
}

::testing::AssertionResult ShowsMenu(WindowProgram& p, Millis timeout = 10s) {
  if (p.WaitFor(MenuShown, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no menu; the window:\n" << p.Dump();
}

TEST(WindowProgram, FromTheDesktopThroughTheMenuToTheFarewell) {
  XDisplay x;
  // No option: without a terminal but with a display, the window opens.
  WindowProgram p(x, {"--mute"});
  ASSERT_TRUE(p.WaitForWindow()) << p.ErrorOutput();
  ASSERT_TRUE(Shows(p, 1, 37, "tremix"));
  ASSERT_TRUE(ShowsMenu(p, kFirstMenu));
  EXPECT_TRUE(p.Shown().Readable()) << p.Dump();
  EXPECT_EQ(p.Shown().Text(2, 35, 9), "quintbyte");
  EXPECT_EQ(p.Shown().At(49, 20).text, colour::kCyan);
  // The F4 item blinks until a name is entered: both phases show in turn.
  EXPECT_TRUE(p.WaitFor([](const ShownScreen& s) { return s.Text(20, 27, 4) == "<F4>"; }, 2s)) << p.Dump();
  EXPECT_TRUE(p.WaitFor([](const ShownScreen& s) { return s.Text(20, 27, 4) == "    "; }, 2s)) << p.Dump();

  p.Tap("F4");
  ASSERT_TRUE(Shows(p, 1, 1, "Ihr Name?: "));
  p.Type("Jürgenx");
  p.Tap("BackSpace");
  p.Tap("Return");
  ASSERT_TRUE(ShowsMenu(p));
  ASSERT_TRUE(Shows(p, 20, 49, "[Jürgen]"));
  EXPECT_EQ(p.Shown().At(51, 20).text, colour::kCyan);

  p.Tap("F6");
  ASSERT_TRUE(Shows(p, 25, 29, "mit <ESC> zum Hauptmenu", 40s));
  // Its first row blinks red: shown in one phase.
  EXPECT_TRUE(Shows(p, 1, 1, "An die Bodenkontrollstation ASTRION", 2s));
  EXPECT_EQ(p.Shown().At(1, 1).text, colour::kRed);
  p.Tap("Escape");
  ASSERT_TRUE(ShowsMenu(p));

  p.Tap("F5");
  ASSERT_TRUE(Shows(p, 1, 17, "                 Hall of Fame                  "));
  EXPECT_EQ(p.Shown().Text(4, 19, 9), " 1.   Zor");
  p.Tap("Escape");
  ASSERT_TRUE(ShowsMenu(p));
  EXPECT_EQ(p.Shown().Text(20, 49, 8), "[Jürgen]");

  // The farewell stays, as in a terminal, until a key or the close.
  p.Tap("Escape");
  ASSERT_TRUE(Shows(p, 1, 1, "Tschüssi dann, bis die Tage..."));
  EXPECT_TRUE(p.WaitFor([](const ShownScreen& s) { return s.CursorRow() == 1 && s.CursorColumn() == 31; }, 1s))
      << "no cursor after the farewell";
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(p.WaitForExit(0ms)) << "the window did not keep the farewell";
  p.Tap("space");
  EXPECT_EQ(p.WaitForExit(5s), 0) << p.ErrorOutput();
  EXPECT_EQ(p.ErrorOutput(), "");
}

TEST(WindowProgram, ASoloGameWithCtrlAndAltAloneAndAHeldKeyThenTheWindowClosed) {
  XDisplay x;
  // With sound, on SDL's dummy device: the speaker and the window share SDL.
  WindowProgram p(x, {"--window"});
  ASSERT_TRUE(p.WaitForWindow()) << p.ErrorOutput();
  ASSERT_TRUE(ShowsMenu(p, kFirstMenu));
  p.Tap("F4");
  ASSERT_TRUE(Shows(p, 1, 1, "Ihr Name?: "));
  p.Type("Pilot");
  p.Tap("Return");
  ASSERT_TRUE(Shows(p, 20, 49, "[Pilot]"));
  p.Tap("F1");
  ASSERT_TRUE(p.WaitFor(GameShown)) << p.Dump();
  ASSERT_TRUE(Shows(p, 17, 1, Coordinates(0, 0, 0)));
  // The cursor of view 0 in the corner: yellow on blue.
  EXPECT_EQ(p.Shown().At(3, 5).text, colour::kYellow);
  EXPECT_EQ(p.Shown().At(3, 5).background, colour::kBlue);

  // Ctrl pressed and released alone probes the cell.
  p.Press("Control_L");
  p.Release("Control_L");
  ASSERT_TRUE(Shows(p, 17, 40, Moves(1)));
  const std::uint8_t result = p.Shown().At(30, 5).character;
  EXPECT_TRUE((result >= '0' && result <= '9') || (result >= 'A' && result <= 'F') || result == 0x01) << p.Dump();

  // Alt alone sets a marker on the next cell, and takes it away again.
  p.Tap("Right");
  ASSERT_TRUE(Shows(p, 17, 1, Coordinates(1, 0, 0)));
  const std::uint8_t before = p.Shown().At(32, 5).character;
  ASSERT_TRUE(before == '.' || before == 0x0F) << p.Dump();
  const std::string toggled = before == '.' ? "☼" : ".";
  p.Press("Alt_L");
  p.Release("Alt_L");
  ASSERT_TRUE(Shows(p, 5, 32, toggled));
  p.Press("Alt_L");
  p.Release("Alt_L");
  ASSERT_TRUE(Shows(p, 5, 32, before == '.' ? "." : "☼"));

  // A held cursor key moves on by itself and stops when let go.
  p.Press("Down");
  Xdotool({"sleep", "1.3"});
  p.Release("Down");
  ASSERT_TRUE(p.WaitFor([](const ShownScreen& s) { return s.Text(17, 1, 25) == "Suchkoordinaten (x:y:z): "; }));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(p.WaitFor([](const ShownScreen&) { return true; }));
  const std::string held = p.Shown().Text(17, 26, 5);
  const int y = held[2] - '0';
  EXPECT_GE(y, 4) << "the held key did not repeat: " << held;
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(p.WaitFor([](const ShownScreen&) { return true; }));
  EXPECT_EQ(p.Shown().Text(17, 26, 5), held) << "the cursor went on after the key was let go";

  // ESC leaves the game through the hall of fame; then the window is closed.
  p.Tap("Escape");
  ASSERT_TRUE(Shows(p, 1, 17, "                 Hall of Fame                  "));
  p.Tap("Escape");
  ASSERT_TRUE(ShowsMenu(p));
  x.AskToClose(p.Window());
  EXPECT_EQ(p.WaitForExit(5s), 129) << "closing the window is a hang-up";
}

TEST(WindowProgram, ARunTimeErrorStaysOnScreenUntilTheWindowIsClosed) {
  XDisplay x;
  WindowProgram p(x, {"--window", "--mute"}, false);
  ASSERT_TRUE(p.WaitForWindow()) << p.ErrorOutput();
  ASSERT_TRUE(Shows(p, 1, 1, "Runtime error 2: file not found"));
  EXPECT_NE(p.Shown().Text(1).find("astrion.hit"), std::string::npos) << p.Dump();
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(p.WaitForExit(0ms)) << "the report went with the window";
  x.AskToClose(p.Window());
  EXPECT_EQ(p.WaitForExit(5s), 2);
  EXPECT_NE(p.ErrorOutput().find("Runtime error 2"), std::string::npos) << p.ErrorOutput();
}

TEST(WindowProgram, SignalsEndItAsInTheTerminal) {
  XDisplay x;
  for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
    WindowProgram p(x);
    ASSERT_TRUE(p.WaitForWindow()) << p.ErrorOutput();
    ASSERT_TRUE(Shows(p, 1, 37, "tremix"));
    ::kill(p.Pid(), signal);
    EXPECT_EQ(p.WaitForExit(5s), status) << "signal " << signal;
  }
}

TEST(WindowProgram, WithoutADisplayAWindowAskedForEndsWithStatus69) {
  int errors[2];
  ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
  process::LaunchOptions launch;
  launch.argv = {ASTRION_BINARY, "--window", "--mute"};
  launch.terminal = false;
  launch.input = launch.output = process::StandardDescriptor::Null();
  launch.error = process::StandardDescriptor::From(errors[1]);
  // SDL then falls back to drivers that show nothing, which do not count.
  launch.Unset("DISPLAY").Unset("WAYLAND_DISPLAY").Unset("SDL_VIDEODRIVER");
  process::ChildProcess child(launch);
  ::close(errors[1]);
  std::string text;
  char buffer[512];
  for (ssize_t count; (count = ::read(errors[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(count));
  ::close(errors[0]);
  EXPECT_EQ(child.Wait(), 69);
  // (A Wayland library may say first that it found no Wayland.)
  EXPECT_NE(text.find("astrion: no window"), std::string::npos) << text;
}

}  // namespace
}  // namespace astrion::xtest
