// Whole runs of the program on the virtual platform, with helpers that let a
// keyboard script wait for what the screen shows.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/program.h"
#include "halloffame/hall_of_fame.h"
#include "platform/cp437.h"
#include "support/virtual_platform.h"

namespace astrion {

// Keeps a copy of the screen at every pause of at least two seconds, so a test
// can see what stood there (a banner) while nothing polled the keyboard.
class SnapshotClock final : public Clock {
 public:
  SnapshotClock(Clock& inner, const VideoMemory& screen) : inner_(inner), screen_(screen) {}
  Microseconds Now() override { return inner_.Now(); }
  void Pause(std::uint32_t milliseconds) override {
    if (milliseconds >= 2000) longPauses.push_back(screen_);
    inner_.Pause(milliseconds);
  }
  bool WaitFor(const std::function<bool()>& ready, Microseconds timeout) override {
    return inner_.WaitFor(ready, timeout);
  }
  void Wake() override { inner_.Wake(); }

  std::vector<VideoMemory> longPauses;

 private:
  Clock& inner_;
  const VideoMemory& screen_;
};

inline std::string TextOf(const VideoMemory& screen, int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text.push_back(static_cast<char>(screen.At(c, row).character));
  return text;
}

class WholeRunTest : public ::testing::Test {
 protected:
  WholeRunTest() {
    vm.InstallFile("astrion.hit", "");  // an empty table passes the check
    keys.SetPatience(std::chrono::minutes(2));
  }

  // A valid table of 20 entries with `moves` each, written by the game itself.
  void InstallHallOfFame(std::int16_t moves) {
    astrion::Run seed{vm.platform};
    for (HofEntry& entry : seed.hof.HallOfFame) {
      entry.HofName = Cp437("Platzhalter");
      entry.HofMoves = moves;
      entry.HofProgress = 50;
      entry.HofDate = Cp437("01.01.1995");
    }
    SaveHallOfFame(seed);
  }

  ProgramEnd RunToEnd() { return RunProgram(platform); }

  bool Shows(int column, int row, std::string_view cp437) const {
    return vm.Text(column, row, static_cast<int>(cp437.size())) == cp437;
  }
  std::function<bool()> Showing(int column, int row, std::string cp437) const {
    return [this, column, row, cp437] { return Shows(column, row, cp437); };
  }
  std::function<bool()> MenuShown() const { return Showing(27, 21, "<F5> Hall of Fame"); }
  std::function<bool()> HallOfFameShown() const { return Showing(34, 1, "Hall of Fame"); }
  std::function<bool()> GameShown() const { return Showing(1, 1, "   Astrion Vuvav 3O V1.04"); }

  testing::VirtualPlayer& EnterName(std::string_view name) {
    return keys.When(MenuShown())
        .Tap(scan::kF4)
        .When(Showing(1, 1, "Ihr Name?: "))
        .Type(std::string(name) + "\r");
  }

  testing::VirtualMachine vm;
  testing::VirtualPlayer& keys = vm.keys;
  SnapshotClock clock{vm.clock, vm.screen};
  Platform platform = PlatformOf(vm.platform, clock);
};

}  // namespace astrion
