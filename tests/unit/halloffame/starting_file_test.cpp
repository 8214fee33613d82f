#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/virtual_platform.h"
#include "unit/halloffame/hof_test_support.h"

namespace astrion::testing {
namespace {

// The file that comes with the game: it passes, holds 20 results that good
// games can beat, and is exactly what a save of its table writes.
TEST(StartingFile, LoadsPassesAndSavesBackUnchanged) {
  std::ifstream in(std::string(ASTRION_DATA_DIR) + "/astrion.hit", std::ios::binary);
  ASSERT_TRUE(in) << "data/astrion.hit is missing";
  std::ostringstream content;
  content << in.rdbuf();
  VirtualMachine vm;
  vm.InstallFile("astrion.hit", content.str());
  astrion::Run run(vm.platform);
  ASSERT_FALSE(Load(run).ended);

  int previous = 0;
  for (const HofEntry& entry : run.hof.HallOfFame) {
    EXPECT_GE(entry.HofName.Length(), 1u);
    EXPECT_LE(entry.HofName.Length(), 10u);
    EXPECT_GT(entry.HofMoves, previous);
    EXPECT_GE(entry.HofMoves, 90);
    EXPECT_LE(entry.HofMoves, 260);
    EXPECT_GE(entry.HofProgress, 0);
    EXPECT_LE(entry.HofProgress, 100);
    EXPECT_EQ(entry.HofDate.Length(), 10u);
    previous = entry.HofMoves;
  }
  ASSERT_FALSE(Save(run).ended);
  EXPECT_EQ(vm.ReadFile("astrion.hit"), content.str());
}

}  // namespace
}  // namespace astrion::testing
