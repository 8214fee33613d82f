// Two programs in one folder that end their games at the same moment: both
// results reach the hall of fame.
#include <gtest/gtest.h>

#include <barrier>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>

#include "whole_run_fixture.h"

namespace astrion {
namespace {

// The folder's files, as one program sees them; the second open of the file
// (the load at the end of the game) waits until the other program is there too.
class MeetingFiles final : public FileSystem {
 public:
  // Each program has its own instance and its own count of opens. The barrier is shared and held
  // by reference, so it has to outlive both.
  MeetingFiles(const std::filesystem::path& folder, std::barrier<>& meeting)
      : inner_(folder), meeting_(meeting) {}
  int OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) override {
    // The first open passes straight through. The second blocks until the other program's second
    // open arrives, so both start reading at about the same moment. Later opens pass, as the count
    // is then above 2.
    if (++opens_ == 2) meeting_.arrive_and_wait();
    return inner_.OpenForReading(name, reader);
  }
  int Replace(std::string_view name, std::span<const std::uint8_t> content) override {
    return inner_.Replace(name, content);
  }
  int Lock(std::string_view name, std::unique_ptr<FileLock>& lock) override {
    return inner_.Lock(name, lock);
  }

 private:
  HostFileSystem inner_;
  std::barrier<>& meeting_;
  int opens_ = 0;
};

// One program that wins a solo game in 15 moves.
struct Player {
  Player(std::string_view name, const std::filesystem::path& folder, std::barrier<>& meeting)
      : files(folder, meeting) {
    vm.keys.SetPatience(std::chrono::minutes(2));
    for (const auto& cell : kShips) {
      // Fifteen cells of three digits queue 45 draws, so the ships land where the key script
      // searches.
      for (int digit : cell) vm.random.scripted.push_back(digit);
    }
    testing::VirtualPlayer& keys = vm.keys;
    keys.When(Showing(27, 21, "<F5> Hall of Fame")).Tap(scan::kF4);
    keys.When(Showing(1, 1, "Ihr Name?: ")).Type(std::string(name) + "\r");
    keys.When(Showing(27, 21, "<F5> Hall of Fame")).Tap(scan::kF1);
    keys.When(Showing(1, 1, "   Astrion Vuvav 3O V1.04")).Tap(scan::kCtrl);
    // The tap above searches {0, 0, 0}. Nine steps right, one down and four left follow, so 1 + 9
    // + 1 + 4 = 15 moves find all ships.
    for (int x = 1; x <= 9; ++x) keys.Tap(scan::kRight, true).Tap(scan::kCtrl);
    keys.Tap(scan::kDown, true).Tap(scan::kCtrl);
    for (int x = 8; x >= 5; --x) keys.Tap(scan::kLeft, true).Tap(scan::kCtrl);
    keys.When(Showing(34, 1, "Hall of Fame")).Tap(scan::kEsc);
    keys.When(Showing(27, 21, "<F5> Hall of Fame")).Tap(scan::kEsc);
  }

  // The condition runs after this call has returned, so it keeps its own copy of the text. It also
  // keeps this, so the Player has to stay where it is.
  std::function<bool()> Showing(int column, int row, std::string cp437) const {
    return [this, column, row, cp437] {
      return vm.Text(column, row, static_cast<int>(cp437.size())) == cp437;
    };
  }
  void Start() {
    thread = std::thread([this] {
      // An exception leaving a thread function would end the whole test process, so its text is
      // kept for the test and exitCode stays -1.
      try {
        exitCode = RunProgram(platform).exitCode;
      } catch (const std::exception& error) {
        failure = error.what();
      }
    });
  }

  static constexpr std::array<std::array<int, 3>, 15> kShips{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                                               {3, 0, 0}, {4, 0, 0}, {5, 0, 0},
                                                               {6, 0, 0}, {7, 0, 0}, {8, 0, 0},
                                                               {9, 0, 0}, {9, 1, 0}, {8, 1, 0},
                                                               {7, 1, 0}, {6, 1, 0}, {5, 1, 0}}};
  testing::VirtualMachine vm;
  MeetingFiles files;
  // Built from vm and files, so both have to be declared above it: members are initialised in
  // declaration order.
  Platform platform = PlatformOf(vm.platform, files);
  std::thread thread;
  int exitCode = -1;
  std::string failure;
};

TEST(ConcurrentGames, TwoGamesEndingTogetherBothEnterTheHallOfFame) {
  testing::VirtualMachine seed;
  {
    astrion::Run table{seed.platform};
    for (HofEntry& entry : table.hof.HallOfFame) {
      entry.HofName = Cp437("Platzhalter");
      // 500 moves rank below the 15 of either player, so both results enter at the top.
      entry.HofMoves = 500;
    }
    SaveHallOfFame(table);
  }
  std::barrier meeting(2);
  Player first("Erste", seed.folder.Path(), meeting);
  Player second("Zweite", seed.folder.Path(), meeting);
  first.Start();
  second.Start();
  // Both joins come before the ASSERT lines: the threads' results may only be read once they have
  // ended, and leaving the test with a joinable thread would terminate the process.
  first.thread.join();
  second.thread.join();
  ASSERT_EQ(first.failure, "");
  ASSERT_EQ(second.failure, "");
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_EQ(second.exitCode, 0);

  // The same moves: whichever ranked second goes below the other.
  const std::string file = seed.ReadFile("astrion.hit");
  // Equal moves leave the order to timing, so the start of the file decides which name is expected
  // below.
  const bool firstOnTop = file.starts_with("Erste\r\n");
  EXPECT_TRUE(file.starts_with(firstOnTop ? "Erste\r\n15\r\n" : "Zweite\r\n15\r\n")) << file;
  const std::string below = firstOnTop ? "Zweite\r\n15\r\n" : "Erste\r\n15\r\n";
  EXPECT_NE(file.find(below), std::string::npos) << file;
  int placeholders = 0;
  for (std::size_t at = file.find("Platzhalter"); at != std::string::npos; at = file.find("Platzhalter", at + 1)) {
    ++placeholders;
  }
  // The table holds 20 entries, and the two new results push two placeholders out.
  EXPECT_EQ(placeholders, 18) << file;
}

}  // namespace
}  // namespace astrion
