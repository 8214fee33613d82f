// How the program leaves the terminal to the shell: on a fresh line below the
// screen after a signal, and not at all without a terminal on both sides.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "program_screens.h"
#include "support/child_process.h"

namespace astrion::e2e {
namespace {

class EndBySignal : public ::testing::TestWithParam<TerminalKind> {};

// The prompt that follows lands below the last row written, not in the game.
TEST_P(EndBySignal, LeavesTheCursorOnAFreshLineBelowTheScreen) {
  Terminal t(Options().Kind(GetParam()));
  ASSERT_TRUE(WaitForMenu(t, kFirstMenu)) << t.Dump();
  ::kill(t.Pid(), SIGTERM);
  const auto status = t.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << t.Dump();
  EXPECT_EQ(*status, 128 + SIGTERM);
  const int row = t.CursorRow();
  EXPECT_EQ(t.CursorColumn(), 1);
  ASSERT_GT(row, 1);
  EXPECT_NE(t.Text(row - 1), std::string(kColumns, ' ')) << t.Dump();
  for (int below = row; below <= kRows; ++below) EXPECT_EQ(t.Text(below), std::string(kColumns, ' ')) << t.Dump();
  ExpectModesRestored(t);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EndBySignal, ::testing::Values(TerminalKind::kKitty, TerminalKind::kLegacy),
                         KindName);

// Everything the child wrote, on stdout and stderr, and how it ended.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t count = 0;
  while ((count = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
  return text;
}

// Runs the game with a pseudo-terminal or a pipe on standard input and output.
Outcome RunWith(bool inputTerminal, bool outputTerminal) {
  int outPipe[2];
  int errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return {};
  using process::StandardDescriptor;
  process::LaunchOptions launch;
  launch.argv = {ASTRION_BINARY, "--mute"};
  // No display either: with one, the window would serve.
  launch.Unset("DISPLAY").Unset("WAYLAND_DISPLAY");
  launch.input = inputTerminal ? StandardDescriptor::Terminal() : StandardDescriptor::Null();
  launch.output = outputTerminal ? StandardDescriptor::Terminal() : StandardDescriptor::From(outPipe[1]);
  launch.error = StandardDescriptor::From(errPipe[1]);
  Outcome outcome;
  {
    process::ChildProcess child(launch);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    outcome.out = ReadAll(outPipe[0]);
    outcome.err = ReadAll(errPipe[0]);
    outcome.status = child.Wait();
    // What reached the terminal, if anything.
    outcome.out += ReadAll(child.Master());
  }
  for (int fd : {outPipe[0], errPipe[0]}) ::close(fd);
  return outcome;
}

TEST(NotATerminal, OneLineOnStderrAndExit64BeforeAnyScreen) {
  const struct {
    const char* name;
    bool inputTerminal;
    bool outputTerminal;
  } cases[] = {{"output to a file", true, false}, {"input from a file", false, true}, {"neither", false, false}};
  for (const auto& c : cases) {
    const Outcome outcome = RunWith(c.inputTerminal, c.outputTerminal);
    EXPECT_EQ(outcome.status, 64) << c.name;
    EXPECT_EQ(outcome.out, "") << c.name;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << c.name << ": " << outcome.err;
    EXPECT_NE(outcome.err.find("terminal of at least 80 x 25"), std::string::npos) << c.name << ": " << outcome.err;
  }
}

}  // namespace
}  // namespace astrion::e2e
