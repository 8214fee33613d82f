#include "run/key_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/virtual_platform.h"

namespace astrion {
namespace {

struct PortCase {
  const char* name;
  std::uint8_t lastPortCode;  // before the first poll
  std::vector<std::uint8_t> portBytes;
  std::vector<ScanCode> reported;  // one poll per byte, then one more
};

void PrintTo(const PortCase& c, std::ostream* out) { *out << c.name; }

class ReadKeyReleaseTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(ReadKeyReleaseTest, ReportsKeysAsThePortShowsThem) {
  const PortCase& c = GetParam();
  testing::VirtualMachine vm;
  astrion::Run run{vm.platform};
  run.flow.LastPortCode = c.lastPortCode;
  vm.keyboard.PortBytes(c.portBytes);
  std::vector<ScanCode> reported;
  for (std::size_t poll = 0; poll <= c.portBytes.size(); ++poll) {
    run.flow.KeyCode = 99;  // every poll overwrites it, with 0 when nothing is seen
    ReadKeyRelease(run, run.flow.KeyCode);
    reported.push_back(run.flow.KeyCode);
  }
  EXPECT_EQ(reported, c.reported);
}

constexpr std::uint8_t kE0 = 0xE0;

INSTANTIATE_TEST_SUITE_P(
    PortSequences, ReadKeyReleaseTest,
    ::testing::Values(
        // After the reset the port may still show a release: nothing to report.
        PortCase{"Reset", 0, {0x81}, {0, 0}},
        PortCase{"CtrlAlone", 0x81, {29, 29 + 128}, {0, 29, 0}},
        PortCase{"AltAlone", 0x81, {56, 56 + 128}, {0, 56, 0}},
        // Typematic repeats of a main-block key: one report, at the release.
        PortCase{"HeldKeyRepeats", 0x81, {30, 30, 30, 30, 30 + 128}, {0, 0, 0, 0, 30, 0}},
        // Cursor-block repeats each begin with the prefix, which counts as a release.
        PortCase{"HeldCursorKey", 0x81, {kE0, 72, kE0, 72, kE0, 72 + 128}, {0, 0, 72, 0, 72, 0, 0}},
        // Right Ctrl ends at the port like left Ctrl.
        PortCase{"RightCtrl", 0x81, {kE0, 29, kE0, 29 + 128}, {0, 0, 29, 0, 0}},
        // Two keys down: the one the port showed last, released first, is seen.
        PortCase{"TwoKeysLastReleasedFirst", 0x81, {30, 31, 31 + 128, 30 + 128}, {0, 0, 31, 0, 0}},
        PortCase{"TwoKeysFirstReleasedFirst", 0x81, {30, 31, 30 + 128, 31 + 128}, {0, 0, 0, 0, 0}},
        // The prefix reports make codes up to 96, no higher.
        PortCase{"PrefixAfter96", 0x81, {96, kE0}, {0, 96, 0}},
        PortCase{"PrefixAfter97", 0x81, {97, kE0}, {0, 0, 0}},
        PortCase{"HighestMakeCode", 0x81, {127, 255}, {0, 127, 0}},
        // A smaller release code than the last make code reports nothing.
        PortCase{"OtherKeysRelease", 0x81, {59, 30 + 128}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<PortCase>& param) { return param.param.name; });

TEST(ReadKeyReleaseBuffer, EmptiesTheKeystrokeBufferAtEveryPoll) {
  testing::VirtualMachine vm;
  astrion::Run run{vm.platform};
  vm.keyboard.Type("ab");
  ReadKeyRelease(run, run.flow.KeyCode);
  EXPECT_FALSE(vm.keyboard.KeystrokeWaiting());
}

TEST(LockBits, AreSwitchedOffAtStartAndTheSavedOnesOnAgainAtTheEnd) {
  testing::VirtualMachine vm;
  astrion::Run run{vm.platform};
  vm.keyboard.flags = 0xA5;  // Insert and Num Lock on; right Shift and Ctrl held

  SaveLockBits(run);
  ClearLockBits(run, kLockBits);
  EXPECT_EQ(run.flow.LockBitsAtStart, 0xA0);
  EXPECT_EQ(vm.keyboard.flags, 0x05) << "Shift, Ctrl and Alt bits stay";
  EXPECT_EQ(vm.keyboard.lightRefreshes_, 1);

  vm.keyboard.flags |= 0x40;  // Caps Lock switched on during the run stays on
  SetLockBits(run, run.flow.LockBitsAtStart);
  EXPECT_EQ(vm.keyboard.flags, 0xE5);
  EXPECT_EQ(vm.keyboard.lightRefreshes_, 2);
}

}  // namespace
}  // namespace astrion
