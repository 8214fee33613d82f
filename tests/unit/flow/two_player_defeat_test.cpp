#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <thread>

#include "flow/game_banners.h"
#include "whole_run_fixture.h"

namespace astrion {
namespace {

// One of two machines on a null-modem cable, on shared virtual time.
struct CabledMachine {
  explicit CabledMachine(testing::VirtualTime& time) : vm(&time) {
    vm.keys.SetPatience(std::chrono::minutes(5));
  }

  bool Shows(int column, int row, std::string_view cp437) const {
    return vm.Text(column, row, static_cast<int>(cp437.size())) == cp437;
  }
  std::function<bool()> Showing(int column, int row, std::string cp437) const {
    return [this, column, row, cp437] { return Shows(column, row, cp437); };
  }

  // Menu, name, F2, the role and COM1.
  void SetUpScript(std::string_view name, ScanCode role) {
    testing::VirtualPlayer& keys = vm.keys;
    keys.When(Showing(27, 21, "<F5> Hall of Fame")).Tap(scan::kF4);
    keys.When(Showing(1, 1, "Ihr Name?: ")).Type(std::string(name) + "\r");
    keys.When(Showing(27, 21, "<F5> Hall of Fame")).Tap(scan::kF2);
    keys.When(Showing(1, 1, "Ist dieser Rechner der Server")).Tap(role);
    // The client listens before the server sends: the server waits a little.
    if (role == scan::kJ) keys.Idle(3000);
    keys.When(Showing(2, 2, "ber welchen ComPort")).Tap(scan::kDigit1);
  }

  // Runs the program on its own thread; the clock leaves when the run is over.
  void Start() {
    thread = std::thread([this] {
      try {
        end = RunProgram(platform);
      } catch (const std::exception& error) {
        failure = error.what();
      }
      vm.Leave();
    });
  }

  testing::VirtualMachine vm;
  SnapshotClock clock{vm.clock, vm.screen};
  Platform platform = PlatformOf(vm.platform, clock);
  std::thread thread;
  std::optional<ProgramEnd> end;
  std::string failure;
};

std::string Dump(const VideoMemory& screen) {
  std::string text;
  for (int row = 1; row <= VideoMemory::kRows; ++row) text += TextOf(screen, 1, row, 80) + "\n";
  return text;
}

TEST(TwoPlayerGame, TheLoserSeesTheDefeatBannerAndRanksTheWinnersResult) {
  testing::VirtualTime time;
  testing::VirtualCable cable(time);
  CabledMachine server(time);
  CabledMachine client(time);
  server.vm.serial.Attach(1, &cable.A());
  client.vm.serial.Attach(1, &cable.B());
  server.vm.InstallFile("astrion.hit", "");
  client.vm.InstallFile("astrion.hit", "");
  {
    // A table of 20 games of 500 moves, so the winner's 15 moves go to the top.
    astrion::Run seed{client.platform};
    for (HofEntry& entry : seed.hof.HallOfFame) {
      entry.HofName = Cp437("Platzhalter");
      entry.HofMoves = 500;
    }
    SaveHallOfFame(seed);
  }

  // The server's layout is the one both machines search.
  for (int x = 0; x < kCubeEdge; ++x) {
    for (int digit : {x, 0, 0}) server.vm.random.scripted.push_back(digit);
  }
  for (int x = 9; x >= 5; --x) {
    for (int digit : {x, 1, 0}) server.vm.random.scripted.push_back(digit);
  }
  client.SetUpScript("Beta", scan::kN);
  server.SetUpScript("Alpha", scan::kJ);
  // The server has the first turn, and every find keeps it.
  testing::VirtualPlayer& keys = server.vm.keys;
  keys.When(server.Showing(1, 1, "   Astrion Vuvav 3O V1.04")).Tap(scan::kCtrl);
  for (int x = 1; x < kCubeEdge; ++x) keys.Tap(scan::kRight, true).Tap(scan::kCtrl);
  keys.Tap(scan::kDown, true).Tap(scan::kCtrl);
  for (int x = 8; x >= 5; --x) keys.Tap(scan::kLeft, true).Tap(scan::kCtrl);
  keys.When(server.Showing(34, 1, "Hall of Fame")).Tap(scan::kEsc);
  keys.When(server.Showing(27, 21, "<F5> Hall of Fame")).Tap(scan::kEsc);

  VideoMemory clientHallOfFame;
  client.vm.keys
      .When([&] {
        if (!client.Shows(34, 1, "Hall of Fame")) return false;
        clientHallOfFame = client.vm.screen;
        return true;
      })
      .Tap(scan::kEsc);
  // The loser's own name is still the one in the menu.
  client.vm.keys.When(client.Showing(49, 20, "[Beta]")).Tap(scan::kEsc);

  server.Start();
  client.Start();
  server.thread.join();
  client.thread.join();

  ASSERT_EQ(server.failure, "") << Dump(server.vm.screen);
  ASSERT_EQ(client.failure, "") << Dump(client.vm.screen);
  ASSERT_TRUE(client.end.has_value());
  EXPECT_EQ(client.end->exitCode, 0);
  ASSERT_FALSE(client.clock.longPauses.empty());
  const VideoMemory& banner = client.clock.longPauses.back();
  for (std::size_t k = 0; k < kDefeatBanner.rows.size(); ++k) {
    const std::string_view text = kDefeatBanner.rows[k];
    EXPECT_EQ(TextOf(banner, kDefeatBanner.column, kDefeatBanner.firstRow + static_cast<int>(k),
                     static_cast<int>(text.size())),
              text);
  }
  EXPECT_EQ(TextOf(clientHallOfFame, 25, 4, 6), "Alpha ");
  EXPECT_TRUE(clientHallOfFame.At(25, 4).Blinking());
  EXPECT_EQ(client.vm.ReadFile("astrion.hit").substr(0, 11), "Alpha\r\n15\r\n");
  // The winner's last long pause is its victory banner.
  ASSERT_FALSE(server.clock.longPauses.empty());
  EXPECT_EQ(TextOf(server.clock.longPauses.back(), kVictoryBanner.column, kVictoryBanner.firstRow,
                   25),
            kVictoryBanner.rows[0]);
}

}  // namespace
}  // namespace astrion
