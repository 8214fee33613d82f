#include <gtest/gtest.h>

#include "cube/progress.h"
#include "cube_fixture.h"

namespace astrion {
namespace {

// k / 10 rounded half to even, in integers.
std::int32_t TenthRoundedHalfEven(int known) {
  const int whole = known / 10;
  const int rest = known % 10;
  return rest > 5 || (rest == 5 && whole % 2 == 1) ? whole + 1 : whole;
}

class ProgressTest : public CubeTest {};

TEST_F(ProgressTest, CountsEveryCellThatIsNoLongerUnprobed) {
  struct Case {
    int known;
    std::int32_t percent;
  };
  constexpr Case kCases[] = {{0, 0},    {4, 0},    {5, 0},    {6, 1},     {15, 2},
                             {25, 2},   {294, 29}, {295, 29}, {296, 30},  {545, 54},
                             {555, 56}, {995, 100}, {1000, 100}};
  // Markers, results and found ships all count.
  constexpr std::uint8_t kKnownCodes[] = {CellMarker, '3', CellFoundShip, 'F'};
  for (const Case& c : kCases) {
    run.cube.SectorGrid.fill(CellUnprobed);
    for (int cell = 0; cell < c.known; ++cell) {
      run.cube.SectorGrid[static_cast<std::size_t>(cell)] = kKnownCodes[cell % 4];
    }
    run.counters.MyProgress = -1;
    ComputeProgress(run);
    EXPECT_EQ(run.counters.MyProgress, c.percent) << "k = " << c.known;
  }
}

TEST_F(ProgressTest, MarkerSetAndRemovedRestoresTheFigure) {
  for (int cell = 0; cell < 5; ++cell) run.cube.SectorGrid[static_cast<std::size_t>(cell)] = '0';
  ComputeProgress(run);
  EXPECT_EQ(run.counters.MyProgress, 0);
  Shown({9, 9, 9}) = CellMarker;  // the sixth known cell
  ComputeProgress(run);
  EXPECT_EQ(run.counters.MyProgress, 1);
  Shown({9, 9, 9}) = CellUnprobed;
  ComputeProgress(run);
  EXPECT_EQ(run.counters.MyProgress, 0);
}

// Both the hardware and the integer path: the extended arithmetic rounds k / 10 half to even everywhere but at 295,
// where k / 1000 rounds down and the product falls just short of 29.5.
TEST(ProgressArithmetic, MatchesTenthsHalfEvenExceptAt295) {
  for (int known = 0; known <= 1000; ++known) {
    const std::int32_t expected = known == 295 ? 29 : TenthRoundedHalfEven(known);
    EXPECT_EQ(ProgressPercent(known), expected) << "k = " << known;
    EXPECT_EQ(ProgressInIntegerEmulation(known), expected) << "k = " << known;
  }
}

}  // namespace
}  // namespace astrion
