/*
 * Writes text into a video memory, has a raster draw it, and compares the result either pixel by
 * pixel with the font's bits or by the rectangle `Update` returns. The fixture gives every test a
 * fresh screen and raster. The raster remembers what it drew last, so the order of the updates
 * within a test decides what the next one reports.
 */
#include <gtest/gtest.h>

#include "platform/text_colours.h"
#include "platform/vga/text_mode_raster.h"

namespace astrion::vga {
namespace {

// Each colour's pixel value is its number, so pixels read back as colours.
constexpr TextModeRaster::Palette kColourNumbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// The cursor's phase is the first member, the blinking text's the second.
constexpr BlinkPhases kAllShown{true, true};
constexpr BlinkPhases kCursorHidden{false, true};
constexpr BlinkPhases kTextHidden{true, false};

std::uint32_t PixelAt(const TextModeRaster& raster, int x, int y) {
  // Pixels lie row after row, `kScreenWidth` to a row.
  return raster.Pixels()[static_cast<std::size_t>(y * kScreenWidth + x)];
}

// Every pixel of the 1-based cell: the glyph's bits in `text` on `background`,
// and the cursor's rows in `text` when `cursor`.
void ExpectCell(const TextModeRaster& raster, int column, int row, std::uint8_t character, std::uint32_t text,
                std::uint32_t background, bool cursor) {
  for (int y = 0; y < kCellHeight; ++y) {
    const bool cursorRow = cursor && y >= kCursorFirstRow && y <= kCursorLastRow;
    // The cursor lights all nine columns and replaces the glyph's bits in its rows.
    const std::uint16_t bits = cursorRow ? 0x1FF : CellRow(character, y);
    for (int x = 0; x < kCellWidth; ++x) {
      const std::uint32_t expected = (bits & (0x100 >> x)) != 0 ? text : background;
      // Cell 80,25 starts at pixel 711,384, from 79 * 9 and 24 * 16. A failed ASSERT leaves only
      // this helper; the test goes on with its next cell.
      ASSERT_EQ(PixelAt(raster, (column - 1) * kCellWidth + x, (row - 1) * kCellHeight + y), expected)
          << "cell " << column << "," << row << " pixel " << x << "," << y;
    }
  }
}

struct RasterTest : testing::Test {
  RasterTest() {
    // Set before the clearing, so that cells no test writes to are expected in blue.
    screen.SetBackground(colour::kBlue);
    screen.ClearScreen();
  }
  VideoMemory screen;
  TextModeRaster raster{kColourNumbers};
};

TEST_F(RasterTest, EachCellShowsItsGlyphInItsTwoColours) {
  screen.MoveCursor(1, 1);
  screen.SetTextColour(colour::kYellow);
  screen.WriteText("A\xC4\xDB");
  screen.MoveCursor(80, 25);
  screen.SetBackground(colour::kBrown);
  screen.SetTextColour(colour::kWhite);
  screen.WriteChar(0x01);
  screen.MoveCursor(40, 30);  // off the screen: no cursor anywhere
  raster.Update(screen, kAllShown);
  ExpectCell(raster, 1, 1, 'A', colour::kYellow, colour::kBlue, false);
  ExpectCell(raster, 2, 1, 0xC4, colour::kYellow, colour::kBlue, false);
  ExpectCell(raster, 3, 1, 0xDB, colour::kYellow, colour::kBlue, false);
  ExpectCell(raster, 80, 25, 0x01, colour::kWhite, colour::kBrown, false);
  // A blank has no lit bits, so only the blue background is compared; the text colour named here
  // plays no part.
  ExpectCell(raster, 4, 1, ' ', colour::kLightGrey, colour::kBlue, false);
}

TEST_F(RasterTest, BlinkingTextHidesInTheOffPhaseAndTheCursorBlinksAtItsOwnRate) {
  screen.MoveCursor(10, 5);
  screen.SetTextColour(colour::Blinking(colour::kLightRed));
  screen.WriteText("XY");
  screen.SetTextColour(colour::kLightGreen);
  screen.WriteText("Z");
  screen.MoveCursor(11, 5);  // on the blinking Y

  raster.Update(screen, kAllShown);
  ExpectCell(raster, 10, 5, 'X', colour::kLightRed, colour::kBlue, false);
  ExpectCell(raster, 11, 5, 'Y', colour::kLightRed, colour::kBlue, true);
  ExpectCell(raster, 12, 5, 'Z', colour::kLightGreen, colour::kBlue, false);

  raster.Update(screen, kTextHidden);
  ExpectCell(raster, 10, 5, ' ', colour::kLightRed, colour::kBlue, false);
  // The glyph is gone, but the cursor still takes the cell's text colour.
  ExpectCell(raster, 11, 5, ' ', colour::kLightRed, colour::kBlue, true);  // the cursor stays
  ExpectCell(raster, 12, 5, 'Z', colour::kLightGreen, colour::kBlue, false);

  raster.Update(screen, kCursorHidden);
  ExpectCell(raster, 11, 5, 'Y', colour::kLightRed, colour::kBlue, false);
}

TEST_F(RasterTest, AnUpdateDrawsOnlyWhatChanged) {
  // Nothing has been drawn yet, so the first update covers the whole screen.
  EXPECT_EQ(raster.Update(screen, kAllShown), (PixelRect{0, 0, kScreenWidth, kScreenHeight}));
  EXPECT_TRUE(raster.Update(screen, kAllShown).Empty());

  // The cursor moves from 1,1 to 5,3: both cells change.
  screen.MoveCursor(5, 3);
  // One rectangle spans both cells: 45 pixels wide and 48 high.
  EXPECT_EQ(raster.Update(screen, kAllShown), (PixelRect{0, 0, 5 * kCellWidth, 3 * kCellHeight}));
  // The cursor's phase changes only its own cell; text that does not blink stays.
  screen.MoveCursor(7, 2);
  screen.WriteChar('q');
  screen.MoveCursor(5, 3);
  // Draws the new q and the cursor's return first, so that the next rectangle holds the phase
  // change alone.
  raster.Update(screen, kAllShown);
  EXPECT_EQ(raster.Update(screen, kCursorHidden), (PixelRect{4 * kCellWidth, 2 * kCellHeight, kCellWidth, kCellHeight}));
  EXPECT_TRUE(raster.Update(screen, BlinkPhases{false, false}).Empty());

  // The same screen and phases gave an empty rectangle just above; only the forgotten picture
  // makes this one full.
  raster.Invalidate();
  EXPECT_EQ(raster.Update(screen, BlinkPhases{false, false}), (PixelRect{0, 0, kScreenWidth, kScreenHeight}));
}

}  // namespace
}  // namespace astrion::vga
