/*
 * Runs RankFinishedGame on prepared tables and checks which result is entered, where it lands,
 * which row is highlighted and how often the table is saved. The fixture puts RecordingFileSystem
 * between the run and the virtual files, so each save is kept as text while the file itself is
 * still written and can be loaded again. A test sets the table and the counters first, then ranks;
 * several cases share one run, so what the last case left is reset at the top of the loop. A
 * highlight of 0 means that nothing was entered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "halloffame/ranking.h"
#include "support/virtual_platform.h"
#include "unit/halloffame/hof_test_support.h"

namespace astrion::testing {
namespace {

// Keeps a copy of every file the run saves.
class RecordingFileSystem final : public FileSystem {
 public:
  // Borrows the inner file system, which must outlive this object.
  explicit RecordingFileSystem(FileSystem& inner) : inner_(inner) {}
  int OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) override {
    return inner_.OpenForReading(name, reader);
  }
  int Replace(std::string_view name, std::span<const std::uint8_t> content) override {
    // Recorded before the call is passed on, so the list counts attempts to save, whatever their
    // result.
    saves.emplace_back(content.begin(), content.end());
    return inner_.Replace(name, content);
  }
  std::vector<std::string> saves;

 private:
  FileSystem& inner_;
};

class Ranking : public ::testing::Test {
 protected:
  Ranking() {
    // This date appears in new entries as 07.05.1995.
    vm.calendar.date = {1995, 5, 7};
    run.flow.PlayerName = ShortString("Neu");
    // Fifteen ships found count as a win, so the player's own result is ranked unless a test
    // changes the counters.
    run.counters.MyShipsFound = 15;
    run.counters.MyProgress = 61;
  }
  // Entry i has 10 * i moves, except that entries 5 to 7 all have 50.
  static std::array<HofEntry, kHofEntries> Ascending() {
    std::array<HofEntry, kHofEntries> table{};
    for (int i = 1; i <= kHofEntries; ++i) {
      // Entries 4 to 8 thus have 40, 50, 50, 50 and 80 moves, which gives a tie in the middle of
      // the table.
      const int moves = i >= 5 && i <= 7 ? 50 : 10 * i;
      table[static_cast<std::size_t>(i - 1)] =
          Entry(std::string("E").append(std::to_string(i)), static_cast<std::int16_t>(moves), static_cast<std::int16_t>(i), "d");
    }
    return table;
  }
  std::vector<std::string> SavedNames(const std::string& file) const {
    std::vector<std::string> names;
    for (std::size_t at = 0, line = 0; at < file.size(); ++line) {
      const std::size_t end = file.find("\r\n", at);
      if (end == std::string::npos) break;
      if (line % 4 == 0 && line < 80) names.push_back(file.substr(at, end - at));
      at = end + 2;
    }
    return names;
  }

  VirtualMachine vm;
  RecordingFileSystem files{vm.files};
  // The virtual machine's own devices, with the recorder in place of its file system. The members
  // are declared in order of use: the recorder needs vm, the platform needs the recorder and the
  // run needs the platform.
  Platform platform{vm.screen, vm.keyboard, vm.speaker, vm.clock, vm.calendar,
                    vm.random, files,       vm.serial,  vm.end};
  astrion::Run run{platform};
};

TEST_F(Ranking, AResultGoesBelowEveryEntryWithTheSameOrFewerMoves) {
  struct Case {
    std::int32_t moves;
    int position;  // 0: not entered
  };
  const Case cases[] = {
      {5, 1},     // better than entry 1
      {10, 2},    // equal to entry 1
      {50, 8},    // equal to entries 5 to 7
      {199, 20},
      {200, 0},   // equal to entry 20
      {70000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    files.saves.clear();
    // Without the old file, the reload below can succeed only if this case has saved.
    std::filesystem::remove(vm.folder / "astrion.hit");
    run.hof.HallOfFame = Ascending();
    run.hof.HofHighlight = 0;
    run.counters.MyMoves = c.moves;
    RankFinishedGame(run);

    const auto before = Ascending();
    std::vector<HofEntry> expected(before.begin(), before.end());
    if (c.position != 0) {
      // Position 8 means index 7, behind the three entries with 50 moves. The table keeps its 20
      // entries, so the last one drops out. Moves of 70000 do not reach the cast, as that case has
      // position 0.
      expected.insert(expected.begin() + c.position - 1,
                      Entry("Neu", static_cast<std::int16_t>(c.moves), 61, "07.05.1995"));
      expected.pop_back();
    }
    EXPECT_EQ(std::vector<HofEntry>(run.hof.HallOfFame.begin(), run.hof.HallOfFame.end()), expected);
    EXPECT_EQ(run.hof.HofHighlight, c.position);
    EXPECT_EQ(files.saves.size(), c.position != 0 ? 1u : 0u);
    // Nothing was saved, so there is no file to load.
    if (c.position == 0) continue;
    astrion::Run reloaded(vm.platform);
    ASSERT_FALSE(Load(reloaded).ended);
    EXPECT_EQ(reloaded.hof.HallOfFame, run.hof.HallOfFame);
  }
}

TEST_F(Ranking, TheWinnersResultIsEnteredAndOnlyAfterAWin) {
  struct Case {
    std::int16_t mine;
    std::int16_t peers;
    std::string_view entered;  // empty: nothing
  };
  // The peer's result is preferred as soon as the peer has all 15 ships, even if the player has
  // them too. With 14 on both sides nobody has won and the table stays as it is.
  const Case cases[] = {
      {15, 0, "Neu"},        // solo: the peer's counts are 0
      {15, 15, "Du   x"},    // both: the peer's result
      {3, 15, "Du   x"},
      {14, 14, ""},          // left with ESC
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    run.hof.HallOfFame = Ascending();
    run.hof.HofHighlight = 0;
    // Bytes that would break the file's lines become blanks in the table.
    run.flow.PeerName = ShortString("Du\r\n\x1ax");
    run.counters = {};
    run.counters.MyShipsFound = c.mine;
    run.counters.MyMoves = 15;
    run.counters.MyProgress = 40;
    run.counters.PeerShipsFound = c.peers;
    run.counters.PeerMoves = 25;
    run.counters.PeerProgress = 45;
    // The figures as they arrived, in the order moves, progress, ships. They agree with the 16-bit
    // counters here, so the peer's result counts as possible.
    run.counters.peerAsReceived = {25, 45, c.peers};
    RankFinishedGame(run);
    EXPECT_EQ(run.flow.PlayerName, ShortString("Neu"));
    if (c.entered.empty()) {
      EXPECT_EQ(run.hof.HallOfFame, Ascending());
      EXPECT_EQ(run.hof.HofHighlight, 0);
      continue;
    }
    const bool peer = c.entered != "Neu";
    // The peer's 25 moves go behind the entries with 10 and 20, at index 2; the player's 15 go
    // behind the 10, at index 1.
    const HofEntry entry = run.hof.HallOfFame[peer ? 2 : 1];
    EXPECT_EQ(entry, Entry(c.entered, peer ? 25 : 15, peer ? 45 : 40, "07.05.1995"));
    astrion::Run reloaded(vm.platform);
    // A line end or a byte 26 left in the name would shift or cut the lines of the file and make
    // this load fail.
    EXPECT_FALSE(Load(reloaded).ended);
  }
}

TEST_F(Ranking, APeerResultThatNoGameCanProduceIsNotRanked) {
  // The figures as the peer sent them; the counters hold their low 16 bits.
  struct Case {
    std::int32_t moves;
    std::int32_t progress;
    std::int32_t ships;
    bool entered;
  };
  const Case cases[] = {
      {-32768, 50, 15, false}, {14, 50, 15, false},  // fewer moves than the 15 ships found
      {1001, 50, 15, false},                         // more moves than cells
      {20, -1, 15, false},     {20, 101, 15, false},
      {65552, 50, 15, false},                        // 16 moves once cut
      {20, 65586, 15, false},                        // 50 % once cut
      {20, 50, 65551, false},                        // 15 ships once cut
      {15, 0, 15, true},       {1000, 100, 15, true},
  };
  // Keeps the low 16 bits: 65552 becomes 16 and 65586 becomes 50, both believable on their own.
  // This is why the figures as received have to be checked, not the counters.
  const auto low16 = [](std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.moves << " moves, " << c.progress << " %, " << c.ships << " ships");
    files.saves.clear();
    // With 2000 moves everywhere, a result that is accepted, 1000 moves at most, lands in first
    // place.
    for (HofEntry& entry : run.hof.HallOfFame) entry = Entry("Alt", 2000, 50, "d");
    run.hof.HofHighlight = 0;
    run.flow.PeerName = ShortString("Peer");
    // The player's own ships are back to 0, so the peer is the only possible winner.
    run.counters = {};
    run.counters.PeerShipsFound = low16(c.ships);
    run.counters.PeerMoves = low16(c.moves);
    run.counters.PeerProgress = low16(c.progress);
    run.counters.peerAsReceived = {c.moves, c.progress, c.ships};
    RankFinishedGame(run);
    EXPECT_EQ(run.hof.HofHighlight, c.entered ? 1 : 0);
    EXPECT_EQ(files.saves.size(), c.entered ? 1u : 0u);
    EXPECT_EQ(run.hof.HallOfFame[0].HofName, ShortString(c.entered ? "Peer" : "Alt"));
  }
}

TEST_F(Ranking, ATableOfNothingTakesNoResult) {
  run.counters.MyMoves = 1;
  // The empty entries have 0 moves, and even a single move is not fewer than that, so the result
  // finds no place.
  RankFinishedGame(run);
  EXPECT_EQ(run.hof.HallOfFame, (std::array<HofEntry, kHofEntries>{}));
  EXPECT_EQ(run.hof.HofHighlight, 0);
  EXPECT_TRUE(files.saves.empty());
}

TEST_F(Ranking, ATableOutOfOrderTakesTheResultWhereverItFitsAndSavesEachTime) {
  run.hof.HallOfFame = Ascending();
  // The table now begins 10, 60, 30, 70, 50. A result of 40 fits between 10 and 60 and again
  // between 30 and 70, but not before the 50, which follows a larger number.
  const std::int16_t moves[] = {10, 60, 30, 70};
  for (std::size_t i = 0; i < 4; ++i) run.hof.HallOfFame[i].HofMoves = moves[i];
  run.counters.MyMoves = 40;
  RankFinishedGame(run);
  // The walk from 20 up: first in front of the 70 (entry 4), then in front of the 60.
  ASSERT_EQ(files.saves.size(), 2u);
  // Each recorded save shows the table as it stood after one insertion.
  const std::vector<std::string> first = SavedNames(files.saves[0]);
  const std::vector<std::string> second = SavedNames(files.saves[1]);
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 6),
            (std::vector<std::string>{"E1", "E2", "E3", "Neu", "E4", "E5"}));
  EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 7),
            (std::vector<std::string>{"E1", "Neu", "E2", "E3", "Neu", "E4", "E5"}));
  // Two insertions have pushed out E20 and E19.
  EXPECT_EQ(second.back(), "E18");
  // The later insertion, higher up, decides the highlight.
  EXPECT_EQ(run.hof.HofHighlight, 2);
}

TEST(HofDateText, DayMonthAndYearRightAlignedInFour) {
  struct Case {
    Date date;
    std::string_view text;
  };
  // Day and month are filled with a zero to two digits, while a year below 1000 is filled with a
  // blank, so the text stays 10 characters long.
  const Case cases[] = {
      {{2026, 12, 22}, "22.12.2026"},
      {{1995, 5, 7}, "07.05.1995"},
      {{999, 10, 1}, "01.10. 999"},
  };
  for (const Case& c : cases) EXPECT_EQ(HofDateText(c.date).View(), c.text);
}

}  // namespace
}  // namespace astrion::testing
