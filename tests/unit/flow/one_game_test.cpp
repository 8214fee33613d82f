/*
 * Plays games from scripted keys and checks the screens, counters and hall of fame file they
 * leave. One test calls PlayOneGame directly on a run full of old values; the other goes through
 * the menu of the whole program with scripted ship positions. The script is queued before the run
 * starts, as the game takes its keys from it while it plays. Screens that are gone by the end are
 * copied on the way, by Capture or by the clock's record of long pauses.
 */
#include "flow/one_game.h"

#include <gtest/gtest.h>

#include "flow/game_banners.h"
#include "whole_run_fixture.h"

namespace astrion {
namespace {

class OneGameTest : public WholeRunTest {
 protected:
  // Captures the screen when `shown` first holds, as the script's next step.
  std::function<bool()> Capture(std::function<bool()> shown, VideoMemory& into) {
    // The copy is taken in the same check that lets the script go on, so the screen is saved
    // before the next key is tapped. The target is held by reference and must live until the run
    // has ended.
    return [this, shown, &into] {
      if (!shown()) return false;
      into = vm.screen;
      return true;
    };
  }

  static bool AnyCellBlinks(const VideoMemory& screen) {
    for (int row = 1; row <= VideoMemory::kRows; ++row) {
      for (int column = 1; column <= VideoMemory::kColumns; ++column) {
        if (screen.At(column, row).Blinking()) return true;
      }
    }
    return false;
  }

  static void ExpectBanner(const VideoMemory& screen, const Banner& banner) {
    for (int row = 1; row <= VideoMemory::kRows; ++row) {
      std::string expected(80, ' ');
      // k is the banner line for this row; where there is none, the whole row must be blank.
      // Screen columns start at 1 and string indexes at 0, hence column - 1 below.
      const int k = row - banner.firstRow;
      if (k >= 0 && k < static_cast<int>(banner.rows.size())) {
        const std::string_view text = banner.rows[static_cast<std::size_t>(k)];
        expected.replace(static_cast<std::size_t>(banner.column - 1), text.size(), text);
      }
      EXPECT_EQ(TextOf(screen, 1, row, 80), expected) << "row " << row;
      EXPECT_EQ(screen.At(banner.column, row).attribute, 0x07);
    }
  }
};

TEST_F(OneGameTest, EscAsTheFirstKeyShowsTheHallOfFameUnmarkedWithoutRanking) {
  InstallHallOfFame(500);
  // Kept to compare byte for byte at the end, since an aborted game must leave the file as it was.
  const std::string table = vm.ReadFile("astrion.hit");
  VideoMemory gameScreen;
  VideoMemory hallOfFame;
  keys.When(Capture(GameShown(), gameScreen)).Tap(scan::kEsc);
  keys.When(Capture(HallOfFameShown(), hallOfFame)).Tap(scan::kF1).Tap(scan::kEsc);
  astrion::Run run{platform};
  run.flow.PlayerName = Cp437("Anna");
  run.hof.HofHighlight = 3;  // left from an earlier game
  // Whatever the last game left, this one starts afresh.
  run.counters = {7, 30, 4, 9, 20, 2, {9, 20, 2}};
  // These values differ from the fresh state, so a field that the start does not reset shows up in
  // the checks below.
  run.cube.Cursor = {3, 4, 5};
  run.cube.ViewPlane = 2;
  run.cube.ShipCount = 3;

  PlayOneGame(run);

  // 25 + 38 + 17 characters make the 80 of the row.
  const std::string header = std::string("   Astrion Vuvav 3O V1.04") + std::string(38, ' ') +
                             std::string(Cp437("<ESC> für ENDE   ").View());
  EXPECT_EQ(TextOf(gameScreen, 1, 1, 80), header);
  for (int column = 1; column <= 80; ++column) {
    // 0x4F holds background 4 in its high half and text colour 15 in its low half.
    ASSERT_EQ(gameScreen.At(column, 1).attribute, 0x4F) << "white on red, column " << column;
  }
  EXPECT_EQ(run.counters.MyMoves, 0);
  EXPECT_EQ(run.counters.MyProgress, 0);
  EXPECT_EQ(run.counters.MyShipsFound, 0);
  EXPECT_EQ(run.counters.PeerMoves, 0);
  EXPECT_EQ(run.counters.PeerProgress, 0);
  EXPECT_EQ(run.counters.PeerShipsFound, 0);
  EXPECT_EQ(run.cube.Cursor.x + run.cube.Cursor.y + run.cube.Cursor.z, 0);
  EXPECT_EQ(run.cube.ViewPlane, 0);
  EXPECT_EQ(run.cube.ShipCount, 15);
  EXPECT_EQ(run.hof.HofHighlight, 0);
  EXPECT_FALSE(AnyCellBlinks(hallOfFame));
  EXPECT_TRUE(clock.longPauses.empty()) << "no banner";
  EXPECT_EQ(vm.ReadFile("astrion.hit"), table) << "nothing ranked";
  EXPECT_EQ(std::string(run.flow.PlayerName.View()), "Anna");
  EXPECT_TRUE(keys.Finished()) << "F1 on the hall of fame was ignored, ESC left it";
}

// Hides the 15 ships at the cells given, in the order PlaceShips draws digits.
void HideShips(testing::SeededRandom& random, std::initializer_list<std::array<int, 3>> cells) {
  for (const auto& cell : cells) {
    for (int digit : cell) random.scripted.push_back(digit);
  }
}

TEST_F(OneGameTest, ASoloGameWonEndsWithTheVictoryBannerTheRankingAndTheMenu) {
  InstallHallOfFame(500);
  // The cells follow the search route below: along y = 0 from x = 0 to 9, then back along y = 1
  // from 9 to 5. Each search therefore finds a ship, 1 + 9 + 1 + 4 = 15 in all.
  HideShips(vm.random, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0},
                        {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {9, 1, 0}, {8, 1, 0},
                        {7, 1, 0}, {6, 1, 0}, {5, 1, 0}});
  EnterName("Sieger");
  keys.When(MenuShown()).Tap(scan::kF1);
  keys.When(GameShown()).Tap(scan::kCtrl);
  for (int x = 1; x <= 9; ++x) keys.Tap(scan::kRight, true).Tap(scan::kCtrl);
  keys.Tap(scan::kDown, true).Tap(scan::kCtrl);
  for (int x = 8; x >= 5; --x) keys.Tap(scan::kLeft, true).Tap(scan::kCtrl);
  VideoMemory hallOfFame;
  keys.When(Capture(HallOfFameShown(), hallOfFame)).Tap(scan::kEsc);
  keys.When(MenuShown()).Tap(scan::kEsc);

  const ProgramEnd end = RunToEnd();

  EXPECT_EQ(end.exitCode, 0);
  EXPECT_TRUE(keys.Finished());
  // An ASSERT, because the next line reads element 0 and needs it to exist.
  ASSERT_EQ(clock.longPauses.size(), 1u) << "one banner of two seconds";
  ExpectBanner(clock.longPauses[0], kVictoryBanner);
  // Fifteen moves beat every entry: the result goes to the top and blinks.
  EXPECT_EQ(TextOf(hallOfFame, 25, 4, 6), "Sieger");
  EXPECT_TRUE(hallOfFame.At(25, 4).Blinking());
  EXPECT_FALSE(hallOfFame.At(25, 5).Blinking());
  // Sieger and its line end take 8 bytes, 15 and its line end 4, so 12 bytes cover the first
  // entry.
  EXPECT_EQ(vm.ReadFile("astrion.hit").substr(0, 12), "Sieger\r\n15\r\n");
}

}  // namespace
}  // namespace astrion
