/*
 * Each case feeds a terminal's whole reply to a fresh probe at once, then checks whether probing
 * finished, whether kitty answered, and which bytes remain as input.
 */
#include "platform/terminal/kitty_probe.h"

#include <gtest/gtest.h>

#include <string_view>

namespace astrion {
namespace {

struct Outcome {
  bool finished;
  bool kitty;
  std::string input;
};

Outcome Probe(std::string_view answer) {
  KittyProbe probe;
  probe.Feed({reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()});
  // Braces evaluate left to right, so both flags are read before the input is taken.
  return {probe.Finished(), probe.KittyAnswered(), probe.TakeInput()};
}

TEST(KittyProbeTest, FlagsAnswerBeforeDeviceAttributesMeansKitty) {
  const struct {
    const char* name;
    std::string_view answer;
    bool finished;
    bool kitty;
    // What is left once recognised answers are cut out, in typed order: "a", ESC[A, ESC[?0u, "b",
    // ESC[?62c leaves "a", ESC[A, "b".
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
  }
}

}  // namespace
}  // namespace astrion
