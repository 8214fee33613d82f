#include <gtest/gtest.h>

#include <chrono>

#include "screens/logo.h"
#include "screens/screens.h"
#include "support/virtual_platform.h"

namespace astrion {
namespace {

using std::chrono::milliseconds;

class TitleTest : public ::testing::Test {
 protected:
  // The frequency sounding at `ms` after the start (0: silent); changes at
  // the same instant count in their order.
  int SoundingAt(int ms) const {
    int hertz = 0;
    for (const testing::ToneChange& change : vm.speaker.changes) {
      if (change.at - start_ > milliseconds(ms)) break;
      hertz = change.hertz;
    }
    return hertz;
  }

  void ExpectFinishedPicture() const {
    EXPECT_EQ(vm.Row(1), std::string(36, ' ') + "tremix" + std::string(38, ' '));
    EXPECT_EQ(vm.Row(2), std::string(34, ' ') + "quintbyte" + std::string(37, ' '));
    EXPECT_EQ(vm.screen.At(37, 1).attribute & 0x0F, 15);
    EXPECT_EQ(vm.Row(3), std::string(80, ' '));
    for (int k = 1; k <= 9; ++k) {
      const std::string_view picture = kLogoRows[static_cast<std::size_t>(k - 1)];
      std::string expected(80, ' ');
      expected.replace(17, picture.size(), picture);
      EXPECT_EQ(vm.Row(3 + k), expected) << "picture row " << k;
      EXPECT_EQ(vm.screen.At(18 + static_cast<int>(picture.find('*')), 3 + k).TextColour(), 14);
    }
    EXPECT_EQ(vm.Row(13), std::string(80, ' '));
    EXPECT_EQ(vm.Row(14), std::string(35, ' ') + "Vuvav 3O" + std::string(37, ' '));
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(vm.screen.At(column, 14).Background(), 4) << "red band, column " << column;
    }
    for (int column = 36; column <= 43; ++column) {
      EXPECT_TRUE(vm.screen.At(column, 14).Blinking());
      EXPECT_EQ(vm.screen.At(column, 14).TextColour(), 15);
    }
    EXPECT_EQ(vm.screen.Attribute() >> 4 & 0x07, 4) << "the red background stays in force";
  }

  testing::VirtualMachine vm;
  astrion::Run run{vm.platform};
  Microseconds start_{};
};

TEST_F(TitleTest, TheFirstShowingPlaysItsTonesAndPausesAndLeavesTheFinishedPicture) {
  start_ = vm.clock.Now();
  ShowTitle(run);

  EXPECT_EQ(vm.clock.Now() - start_, milliseconds(6200));
  EXPECT_FALSE(run.flow.TitleFirstTime);
  ExpectFinishedPicture();
  // The words slide in on rising tones: 55 Hz first, 235 Hz last.
  EXPECT_EQ(SoundingAt(0), 55);
  EXPECT_EQ(SoundingAt(1479), 235);
  // Silent while the words stand, the picture rises and stands.
  EXPECT_EQ(SoundingAt(1480), 0);
  EXPECT_EQ(SoundingAt(2479), 0);
  // One tone per frame while the halves slide together (frame x: 10x + 50 Hz).
  EXPECT_EQ(SoundingAt(2480), 60);
  EXPECT_EQ(SoundingAt(3199), 230);
  EXPECT_EQ(SoundingAt(3200), 0);
  EXPECT_EQ(SoundingAt(4759), 0);
  // The subtitle and the band run in on falling tones, then silence.
  EXPECT_EQ(SoundingAt(4760), 194);
  EXPECT_EQ(SoundingAt(6199), 52);
  EXPECT_EQ(SoundingAt(6200), 0);
  EXPECT_EQ(vm.speaker.CountStarts(), 37 + 18 + 37 + 35);
}

TEST_F(TitleTest, LaterShowingsDrawTheSamePictureAtOnceAndSilently) {
  run.flow.TitleFirstTime = false;
  // Whatever another screen left behind is covered.
  vm.screen.SetBackground(0);
  for (int row = 1; row <= 25; ++row) {
    vm.screen.MoveCursor(1, row);
    vm.screen.WriteText(std::string(80, '#'));
  }
  start_ = vm.clock.Now();
  ShowTitle(run);
  EXPECT_EQ(vm.clock.Now(), start_);
  EXPECT_TRUE(vm.speaker.changes.empty());
  ExpectFinishedPicture();
}

// The halves stand apart, mirrored about column 18, until they meet there.
TEST_F(TitleTest, TheLogoGroupsStandMirroredAboutColumn18) {
  for (const int x : {1, 10, 18}) {
    SCOPED_TRACE(x);
    vm.screen.ClearScreen();
    DrawLogo(run, x, 5);
    for (int k = 1; k <= 9; ++k) {
      const std::string_view picture = kLogoRows[static_cast<std::size_t>(k - 1)];
      const int column = k % 2 == 1 ? x : 36 - x;
      EXPECT_EQ(vm.Text(column, 5 + k, static_cast<int>(picture.size())), picture) << k;
    }
    EraseLogo(run, x, 5);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(vm.Row(row), std::string(80, ' ')) << row;
  }
}

}  // namespace
}  // namespace astrion
