#include "platform/terminal/terminal_front_end.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_terminal.h"
#include "front_end_fixture.h"
#include "vterm_screen.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;
using testing::FakeTerminal;
using testing::FrontEndOnFakeTerminal;
using Steady = std::chrono::steady_clock;

// Reads the port until `count` new bytes came, each poll waiting a little.
// `shownBefore` is what the port showed before the keys were typed: reading
// it again means only that the keys are not decoded yet. A repeat of the same
// value is no new byte here, since the scripts below never send one byte
// twice in a row.
std::vector<std::uint8_t> ReadPortBytes(Keyboard& keyboard, std::size_t count, std::uint8_t shownBefore = 0) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t last = shownBefore;
  const auto giveUp = Steady::now() + 10s;
  while (bytes.size() < count && Steady::now() < giveUp) {
    const std::uint8_t byte = keyboard.ReadDataPort();
    if (byte != last) bytes.push_back(byte);
    last = byte;
  }
  return bytes;
}

bool Canonical(int fd) {
  termios modes{};
  ::tcgetattr(fd, &modes);
  return (modes.c_lflag & ICANON) != 0;
}

// How long Start() takes on a fresh terminal of this kind: the best of three,
// so that a loaded machine does not make a prompt start look slow.
Steady::duration QuickestStart(FakeTerminal::Kind kind) {
  Steady::duration best = Steady::duration::max();
  for (int attempt = 0; attempt < 3; ++attempt) {
    FrontEndOnFakeTerminal f(kind);
    const auto started = Steady::now();
    f.Start();
    best = std::min(best, Steady::now() - started);
  }
  return best;
}

TEST(TerminalFrontEndTest, LegacyTerminalGetsTapsAndTheFirstFrameAndIsRestored) {
  FrontEndOnFakeTerminal f(FakeTerminal::Kind::kTmux);
  FakeTerminal& terminal = f.terminal;
  f.screen.WriteText(std::string_view("\x01 Astrion"));
  ASSERT_TRUE(Canonical(terminal.Slave()));
  TerminalFrontEnd& frontEnd = f.Start();
  EXPECT_FALSE(Canonical(terminal.Slave()));
  ASSERT_TRUE(terminal.WaitForOutput("\xE2\x98\xBA Astrion"));

  // Two bytes a key: the cursor block's prefixes carry nothing here.
  terminal.Type("\x1b[A\r");
  EXPECT_EQ(ReadPortBytes(frontEnd.GetKeyboard(), 4), (std::vector<std::uint8_t>{72, 0xC8, 29, 157}));
  EXPECT_TRUE(frontEnd.GetKeyboard().KeystrokeWaiting());
  EXPECT_EQ(frontEnd.GetKeyboard().TakeKeystroke().character, kEnterCharacter);

  frontEnd.Restore();
  frontEnd.Restore();
  EXPECT_TRUE(Canonical(terminal.Slave()));
  ASSERT_TRUE(terminal.WaitForOutput("\r\n\x1b[?25h"));
  const std::string output = terminal.Output();
  EXPECT_EQ(output.find("\x1b[>27u"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[<u"), std::string::npos);
  // A fresh line after the last text, which ends in column 10.
  EXPECT_NE(output.find("\x1b[0m\x1b[1;10H\r\n\x1b[?25h"), std::string::npos);
}

TEST(TerminalFrontEndTest, SilentTerminalIsLegacyAfter200MsOneThatAnswersIsNotWaitedFor) {
  FrontEndOnFakeTerminal f(FakeTerminal::Kind::kSilent);
  const auto started = Steady::now();
  f.Start();
  const auto took = Steady::now() - started;
  EXPECT_GE(took, 195ms);
  EXPECT_LT(took, 2s) << "the question is given up on";
  f.terminal.Type("j");
  EXPECT_EQ(ReadPortBytes(f.Keys(), 2), (std::vector<std::uint8_t>{36, 0xA4}));
  // tmux answers only the attributes: no need to wait out the 200 ms.
  EXPECT_LT(QuickestStart(FakeTerminal::Kind::kTmux), 150ms);
}

TEST(TerminalFrontEndTest, KittyTerminalReportsHeldKeysAndModifiersAlone) {
  FrontEndOnFakeTerminal f(FakeTerminal::Kind::kKitty);
  FakeTerminal& terminal = f.terminal;
  {
    TerminalFrontEnd& frontEnd = f.Start();
    // With the text a key types: a shifted symbol's character depends on the layout.
    ASSERT_TRUE(terminal.WaitForOutput("\x1b[>27u"));
    Keyboard& keyboard = frontEnd.GetKeyboard();
    terminal.Type("\x1b[57442;5u");  // left Ctrl pressed
    EXPECT_EQ(ReadPortBytes(keyboard, 1), (std::vector<std::uint8_t>{29}));
    // Held: nothing more arrives until the release.
    std::thread releaser([&terminal] {
      std::this_thread::sleep_for(30ms);
      terminal.Type("\x1b[57442;1:3u");
    });
    const auto held = Steady::now();
    EXPECT_EQ(keyboard.ReadDataPort(), 157);
    EXPECT_GE(Steady::now() - held, 25ms);
    releaser.join();
  }
  f.Stop();
  // The destructor hands the terminal back, the kitty flags popped.
  EXPECT_TRUE(Canonical(terminal.Slave()));
  EXPECT_TRUE(terminal.WaitForOutput("\x1b[<u"));
}

TEST(TerminalFrontEndTest, PollsPresentChangesAndWaitsDoNotSpin) {
  FrontEndOnFakeTerminal f(FakeTerminal::Kind::kTmux);
  FakeTerminal& terminal = f.terminal;
  VideoMemory& screen = f.screen;
  TerminalFrontEnd& frontEnd = f.Start();
  screen.MoveCursor(40, 12);
  screen.WriteText(std::string_view("Z\x81ge"));
  frontEnd.GetKeyboard().ReadDataPort();
  EXPECT_TRUE(terminal.WaitForOutput("Z\xC3\xBCge"));

  // A poll that finds nothing new sleeps until the next key.
  std::thread typist([&terminal] {
    std::this_thread::sleep_for(50ms);
    terminal.Type("n");
  });
  const auto before = Steady::now();
  std::uint8_t byte = 0;
  for (int polls = 0; byte == 0 && polls < 10; ++polls) byte = frontEnd.GetKeyboard().ReadDataPort();
  typist.join();
  EXPECT_EQ(byte, 49);
  EXPECT_GE(Steady::now() - before, 45ms);

  // A pause keeps its length; keys typed during it are not carried past it.
  Clock& clock = frontEnd.GetClock();
  EXPECT_EQ(frontEnd.GetKeyboard().ReadDataPort(), 49 + 128);
  terminal.Type("j");
  std::this_thread::sleep_for(10ms);
  const auto pauseStart = clock.Now();
  std::thread pauseTypist([&terminal] {
    std::this_thread::sleep_for(10ms);
    terminal.Type("\x1b");  // ESC
  });
  clock.Pause(60);
  pauseTypist.join();
  const auto paused = clock.Now() - pauseStart;
  EXPECT_GE(paused, 60ms);
  EXPECT_LT(paused, 500ms) << "the ESC does not hold the pause either";
  EXPECT_EQ(frontEnd.GetKeyboard().ReadDataPort(), 36);
  EXPECT_EQ(frontEnd.GetKeyboard().ReadDataPort(), 36 + 128);
  // A poll that finds nothing new presents the changed screen before it sleeps.
  screen.WriteText(std::string_view("!"));
  std::thread reader([&terminal] {
    if (terminal.WaitForOutput("!")) terminal.Type("q");
  });
  EXPECT_EQ(frontEnd.GetKeyboard().ReadDataPort(), 16);
  reader.join();
}

// While the notice shows the game is held, as while stopped: a pause does
// not run out behind it, and its clock stands still until the terminal is
// large again.
TEST(TerminalFrontEndTest, ResizeShowsTheNoticeHoldsTheGameAndRepaintsWhenLargeAgain) {
  FrontEndOnFakeTerminal f(FakeTerminal::Kind::kTmux);
  FakeTerminal& terminal = f.terminal;
  f.screen.MoveCursor(1, 25);
  f.screen.WriteText(std::string_view("Fu\xE1zeile"));
  TerminalFrontEnd& frontEnd = f.Start();
  ASSERT_TRUE(terminal.WaitForOutput("Fu\xC3\x9Fzeile"));
  Clock& clock = frontEnd.GetClock();

  // The pseudo-terminal has no process group of ours to signal: raised by hand.
  terminal.Resize(80, 24);
  terminal.Forget();
  ::kill(::getpid(), SIGWINCH);
  std::string notice;
  std::thread player([&] {
    if (terminal.WaitForOutput("80 \xC3\x97 25")) notice = terminal.Output();
    std::this_thread::sleep_for(200ms);
    terminal.Forget();
    terminal.Resize(100, 30);
    ::kill(::getpid(), SIGWINCH);
  });
  const auto wallStart = std::chrono::steady_clock::now();
  const auto start = clock.Now();
  clock.Pause(20);
  const auto wall = std::chrono::steady_clock::now() - wallStart;
  const auto gameTime = clock.Now() - start;
  player.join();
  EXPECT_NE(notice, "");
  EXPECT_EQ(notice.find("zeile"), std::string::npos) << notice;
  EXPECT_GE(wall, 200ms) << "held until the terminal was large again";
  EXPECT_LT(gameTime, 120ms) << "the game's clock stood still meanwhile";
  EXPECT_TRUE(terminal.WaitForOutput("Fu\xC3\x9Fzeile"));
}

TEST(TerminalFrontEndTest, WaitForReturnsOnWakeOrAtItsTimeout) {
  FrontEndOnFakeTerminal f(FakeTerminal::Kind::kTmux);
  f.Start();
  Clock& clock = f.Time();

  std::atomic<bool> arrived{false};
  std::thread receiver([&] {
    std::this_thread::sleep_for(20ms);
    arrived = true;
    clock.Wake();
  });
  const auto start = clock.Now();
  EXPECT_TRUE(clock.WaitFor([&] { return arrived.load(); }, kWaitForever));
  receiver.join();
  EXPECT_LT(clock.Now() - start, 5s) << "the wake ends a wait for ever";

  const auto timedStart = clock.Now();
  EXPECT_FALSE(clock.WaitFor([] { return false; }, 30ms));
  const auto waited = clock.Now() - timedStart;
  EXPECT_GE(waited, 30ms);
  EXPECT_LT(waited, 500ms);
}

TEST(TerminalFrontEndTest, LineInputTakesTypedCharactersAndThePortBytesUpToThem) {
  FrontEndOnFakeTerminal f(FakeTerminal::Kind::kTmux);
  FakeTerminal& terminal = f.terminal;
  f.Start();
  std::thread typist([&terminal] {
    std::this_thread::sleep_for(20ms);
    terminal.Type("\xC3\xA4");  // ä
    std::this_thread::sleep_for(30ms);
    terminal.Type("x\r\x1b[15~");  // x, Enter, F5 right after
  });
  Keyboard& keyboard = f.Keys();
  EXPECT_EQ(keyboard.TakeKeystroke().character, 0x84);
  EXPECT_EQ(keyboard.TakeKeystroke().character, 'x');
  EXPECT_EQ(keyboard.TakeKeystroke().character, kEnterCharacter);
  typist.join();
  // The keys of the line are gone from the port; F5, typed after, is left.
  EXPECT_EQ(ReadPortBytes(keyboard, 2), (std::vector<std::uint8_t>{63, 63 + 128}));
}

TEST(TerminalFrontEndTest, TerminationSignalEndsTheProgramFromTheNextPoll) {
  const struct {
    int signal;
  } cases[] = {{SIGINT}, {SIGTERM}, {SIGHUP}, {SIGQUIT}};
  for (const auto& c : cases) {
    FrontEndOnFakeTerminal f(FakeTerminal::Kind::kTmux);
    int endProcedures = 0;
    f.end.AddEndProcedure([&endProcedures] { ++endProcedures; });
    TerminalFrontEnd& frontEnd = f.Start();
    ::raise(c.signal);
    int exitCode = -1;
    try {
      // Waiting for a key that never comes: the signal ends the wait.
      frontEnd.GetKeyboard().TakeKeystroke();
    } catch (const ProgramEnd& programEnd) {
      exitCode = programEnd.exitCode;
    }
    EXPECT_EQ(exitCode, 128 + c.signal);
    EXPECT_EQ(endProcedures, 1);
    frontEnd.Restore();
    EXPECT_TRUE(Canonical(f.terminal.Slave()));
  }
}

TEST(TerminalFrontEndTest, HangUpEndsTheProgramLikeSighup) {
  FrontEndOnFakeTerminal f(FakeTerminal::Kind::kTmux);
  f.Start();
  f.terminal.HangUp();
  int exitCode = -1;
  try {
    for (int i = 0; i < 1000; ++i) f.Keys().ReadDataPort();
  } catch (const ProgramEnd& programEnd) {
    exitCode = programEnd.exitCode;
  }
  EXPECT_EQ(exitCode, 128 + SIGHUP);
}

// A crash gives the terminal back from the signal handler, then the process
// dies of the signal all the same: kitty's flags popped, a palette that was
// set given back.
TEST(TerminalFrontEndTest, AbortRestoresTheTerminalAndDiesOfTheSignal) {
  std::string paletteAnswer;
  for (int entry = 0; entry < 16; ++entry) paletteAnswer += "\x1b]4;" + std::to_string(entry) + ";rgb:cd/cd/00\a";
  const struct {
    const char* name;
    const char* term;
    std::string answer;
    const char* restores;
  } cases[] = {
      {"kitty", "xterm-kitty", "\x1b[?0u\x1b[?2026;2$y\x1b[?62;22c", "\x1b[<u"},
      {"basic colours", "mlterm", paletteAnswer + "\x1b[?1;2c", "\x1b]4;0;rgb:cd/cd/00;1;rgb:cd/cd/00;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* oldTerm = std::getenv("TERM");
    const std::string savedTerm = oldTerm != nullptr ? oldTerm : "";
    ::setenv("TERM", c.term, 1);
    // Read only after the fork: the child of a process with other threads
    // may find their locks (the allocator's) held for ever.
    FrontEndOnFakeTerminal f(c.answer, 80, 25, false, false);
    FakeTerminal& terminal = f.terminal;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      f.screen.WriteText(std::string_view("Fehler"));
      f.Start();
      std::abort();
    }
    ::setenv("TERM", savedTerm.c_str(), 1);
    terminal.StartReading();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT) << status;
    EXPECT_TRUE(Canonical(terminal.Slave()));
    ASSERT_TRUE(terminal.WaitForOutput("\r\n\x1b[?25h")) << terminal.Output();
    const std::string output = terminal.Output();
    EXPECT_NE(output.find(c.restores), std::string::npos) << output;
    // Below the last row written, on a fresh line.
    EXPECT_NE(output.find("\x1b[0m\x1b[H\r\n\x1b[?25h"), std::string::npos);
  }
}

}  // namespace
}  // namespace astrion
