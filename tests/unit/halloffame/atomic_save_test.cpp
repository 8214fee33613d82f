#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "helpers/hof_save_tables.h"
#include "support/virtual_platform.h"
#include "unit/halloffame/hof_test_support.h"

namespace astrion::testing {
namespace {

std::string SavedFile(bool large) {
  VirtualMachine vm;
  astrion::Run run(vm.platform);
  FillSaveTable(run, large);
  EXPECT_FALSE(Save(run).ended);
  return vm.ReadFile("astrion.hit");
}

// A real process saving in a loop, killed at random moments: the file is
// always one of the two complete tables, never a mix, a part or nothing.
TEST(AtomicSave, AKilledSaveLeavesTheOldOrTheNewFile) {
  const std::string small = SavedFile(false);
  const std::string large = SavedFile(true);
  VirtualMachine vm;
  std::mt19937 random(42);
  int sawLarge = 0;
  constexpr int kKills = 150;
  for (int kill = 0; kill < kKills; ++kill) {
    vm.InstallFile("astrion.hit", small);
    const std::string folder = vm.folder.Path().string();
    char* const arguments[] = {const_cast<char*>(HOF_SAVE_LOOP), const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, HOF_SAVE_LOOP, nullptr, nullptr, arguments, environ), 0);
    // The loop's first save writes the large table. Its start-up can take
    // longer than the saves themselves (much longer in an instrumented
    // build), so the random moment is counted from there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (vm.ReadFile("astrion.hit") != large && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the loop ended by itself: " << status;

    const std::string now = vm.ReadFile("astrion.hit");
    ASSERT_TRUE(now == small || now == large) << "kill " << kill << " left " << now.size() << " bytes";
    if (now == large) ++sawLarge;
    astrion::Run reader(vm.platform);
    ASSERT_FALSE(Load(reader).ended);
  }
  // The kills fell on both tables, so they hit real saves.
  EXPECT_GT(sawLarge, 0);
  EXPECT_LT(sawLarge, kKills);
}

}  // namespace
}  // namespace astrion::testing
