/*
 * Feeds prepared byte strings to a fresh TerminalProbe and checks how it sorts them into terminal
 * answers and typed input. The device attributes report (ESC [ ? ... c) ends the questioning:
 * kitty's flags, the mode report and the version count only ahead of it. Bytes that are no answer
 * must come back from TakeInput unchanged and in order, so that no key is lost.
 */
#include "platform/terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <string_view>

namespace astrion {
namespace {

struct Outcome {
  bool finished;
  bool kitty;
  std::string input;
  bool synchronized;
};

// The braces evaluate left to right, so TakeInput runs after the first two queries and before
// SynchronizedUpdates.
Outcome Probe(std::string_view answer) {
  TerminalProbe probe;
  probe.Feed({reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()});
  return {probe.Finished(), probe.KittyAnswered(), probe.TakeInput(), probe.SynchronizedUpdates()};
}

// Answers are cut out of the middle of typed text: a, ESC [A, the flags, b, the attributes leaves
// a, ESC [A, b.
TEST(TerminalProbeTest, FlagsAnswerBeforeDeviceAttributesMeansKitty) {
  const struct {
    const char* name;
    std::string_view answer;
    bool finished;
    bool kitty;
    std::string input;
  } cases[] = {
      {"kitty", "\x1b[?0u\x1b[?62;c", true, true, ""},
      {"tmux answers only the attributes", "\x1b[?1;2c", true, false, ""},
      {"flags after the attributes do not count", "\x1b[?62c\x1b[?0u", true, false, "\x1b[?0u"},
      {"no answer yet", "", false, false, ""},
      {"keys typed meanwhile are kept", "a\x1b[A\x1b[?0ub\x1b[?62c", true, true, "a\x1b[Ab"},
      {"an answer cut short is kept as input", "\x1b[?0", false, false, "\x1b[?0"},
  };
  for (const auto& c : cases) {
    const Outcome got = Probe(c.answer);
    EXPECT_EQ(got.finished, c.finished) << c.name;
    EXPECT_EQ(got.kitty, c.kitty) << c.name;
    EXPECT_EQ(got.input, c.input) << c.name;
    // No case here reports mode 2026, so the kitty flags alone must not switch this on.
    EXPECT_FALSE(got.synchronized) << c.name;
  }
}

// The digit after the semicolon decides: 1 and 2 give true, 0 and 4 false. The mode must be 2026
// as well, so a 2 for mode 2004 changes nothing.
TEST(TerminalProbeTest, ModeReportTellsWhetherSynchronizedUpdatesWork) {
  const struct {
    const char* name;
    std::string_view answer;
    bool synchronized;
  } cases[] = {
      {"reset, can be set", "\x1b[?0u\x1b[?2026;2$y\x1b[?62c", true},
      {"set", "\x1b[?2026;1$y\x1b[?62c", true},
      {"unknown to the terminal", "\x1b[?2026;0$y\x1b[?62c", false},
      {"permanently reset", "\x1b[?2026;4$y\x1b[?62c", false},
      {"another mode's report", "\x1b[?2004;2$y\x1b[?62c", false},
      {"after the attributes it does not count", "\x1b[?62c\x1b[?2026;2$y", false},
  };
  for (const auto& c : cases) {
    const Outcome got = Probe(c.answer);
    EXPECT_EQ(got.synchronized, c.synchronized) << c.name;
    EXPECT_TRUE(got.finished) << c.name;
  }
}

// The version is the text between ESC P >| and ESC \, and stays empty without such an answer. A
// device string lacking the >| is passed on whole, even ahead of the attributes.
TEST(TerminalProbeTest, VersionAnswerNamesTheTerminal) {
  const struct {
    const char* name;
    std::string_view answer;
    std::string version;
    std::string input;
  } cases[] = {
      {"kitty", "\x1b[?0u\x1b[?2026;2$y\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c", "kitty(0.26.5)", ""},
      {"tmux", "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c", "tmux 3.3a", ""},
      {"no answer", "\x1b[?1;2c", "", ""},
      {"after the attributes it is input", "\x1b[?1;2c\x1bP>|late\x1b\\", "", "\x1bP>|late\x1b\\"},
      {"another device string is input", "\x1bPq#0\x1b\\\x1b[?1;2c", "", "\x1bPq#0\x1b\\"},
  };
  for (const auto& c : cases) {
    TerminalProbe probe;
    probe.Feed({reinterpret_cast<const std::uint8_t*>(c.answer.data()), c.answer.size()});
    EXPECT_TRUE(probe.Finished()) << c.name;
    EXPECT_EQ(probe.Version(), c.version) << c.name;
    EXPECT_EQ(probe.TakeInput(), c.input) << c.name;
  }
}

}  // namespace
}  // namespace astrion
