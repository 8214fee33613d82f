// The window's pixels, read back from the X server, against video memory:
// every cell's glyph in its two colours, the cursor and both blink phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/text_colours.h"
#include "platform/vga/vga_palette.h"
#include "window_fixture.h"

namespace astrion::xtest {
namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t Rgb(int colour) {
  const vga::Rgb c = vga::kPalette[static_cast<std::size_t>(colour)];
  return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

// Compares every pixel of the picture (and the black borders) with what
// video memory shows in `phases`; the number of wrong pixels.
int WrongPixels(const WindowImage& image, const VideoMemory& screen, vga::BlinkPhases phases,
                std::string* first = nullptr, bool aspect = false) {
  const window::WindowLayout layout = window::LayoutFor(image.width, image.height, aspect);
  std::vector<std::uint32_t> expected(image.pixels.size(), 0);
  for (int pictureRow = 0; pictureRow < window::PictureHeight(aspect); ++pictureRow) {
    const int rasterRow = window::RasterRowOf(pictureRow, aspect);
    const int y = rasterRow % vga::kCellHeight;
    for (int x = 0; x < vga::kScreenWidth; ++x) {
      const vga::CellLook look =
          vga::LookOf(screen, x / vga::kCellWidth + 1, rasterRow / vga::kCellHeight + 1, phases);
      const bool cursorRow = look.cursor && y >= vga::kCursorFirstRow && y <= vga::kCursorLastRow;
      const std::uint16_t bits = cursorRow ? 0x1FF : vga::CellRow(look.character, y);
      const bool lit = (bits & (0x100 >> (x % vga::kCellWidth))) != 0;
      const std::uint32_t rgb = Rgb(lit ? look.foreground : look.background);
      for (int dy = 0; dy < layout.scale; ++dy) {
        for (int dx = 0; dx < layout.scale; ++dx) {
          const int px = layout.x + x * layout.scale + dx;
          const int py = layout.y + pictureRow * layout.scale + dy;
          expected[static_cast<std::size_t>(py * image.width + px)] = rgb;
        }
      }
    }
  }
  int wrong = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == image.pixels[i]) continue;
    if (wrong++ == 0 && first != nullptr) {
      *first = "pixel " + std::to_string(i % static_cast<std::size_t>(image.width)) + "," +
               std::to_string(i / static_cast<std::size_t>(image.width));
    }
  }
  return wrong;
}

constexpr vga::BlinkPhases kAllPhases[] = {{true, true}, {true, false}, {false, true}, {false, false}};

// The grab shows one of the four blink phases, everywhere the same.
int FewestWrongPixels(const WindowImage& image, const VideoMemory& screen, std::string* first = nullptr,
                      bool aspect = false) {
  int fewest = image.width * image.height;
  for (const vga::BlinkPhases phases : kAllPhases) {
    std::string where;
    const int wrong = WrongPixels(image, screen, phases, &where, aspect);
    if (wrong < fewest) {
      fewest = wrong;
      if (first != nullptr) *first = where;
    }
  }
  return fewest;
}

// Every byte in every colour pair somewhere on the screen, some blinking.
void FillWithAllGlyphs(VideoMemory& screen) {
  screen.MoveCursor(1, 1);
  for (int i = 0; i < VideoMemory::kColumns * VideoMemory::kRows; ++i) {
    const int text = i % 16;
    const int background = (i / 16 + i / 256) % 8;
    screen.SetBackground(background);
    screen.SetTextColour(text == background ? 15 : text + (i % 7 == 3 ? 128 : 0));
    screen.WriteChar(static_cast<std::uint8_t>(i % 256));
  }
}

class WindowPixels : public WindowFixture {};

TEST_F(WindowPixels, EveryCellIsItsGlyphInItsTwoColoursAtAWholeScale) {
  OpenWindow();
  FillWithAllGlyphs(screen);
  screen.MoveCursor(40, 12);
  Settle();
  const WindowImage image = x.Grab(id);
  ASSERT_EQ(image.width, 1440);
  ASSERT_EQ(image.height, 800);
  std::string where;
  EXPECT_EQ(FewestWrongPixels(image, screen, &where), 0) << "first wrong " << where;
}

TEST_F(WindowPixels, WithTheAspectEachCellIsShownNineByTwenty) {
  OpenWindow(window::WindowOptions{true, 1});
  FillWithAllGlyphs(screen);
  screen.MoveCursor(7, 9);
  Settle();
  const WindowImage image = x.Grab(id);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 500);
  std::string where;
  EXPECT_EQ(FewestWrongPixels(image, screen, &where, true), 0) << "first wrong " << where;
}

TEST_F(WindowPixels, AResizedWindowKeepsTheLargestWholeScaleCentredOnBlack) {
  OpenWindow();
  FillWithAllGlyphs(screen);
  screen.MoveCursor(81, 1);  // off the screen: no cursor
  for (const auto& [width, height] : {std::pair{1700, 1000}, std::pair{1000, 700}, std::pair{1440, 800}}) {
    // All on the screen: the server gives no picture of a window partly off it.
    SDL_SetWindowPosition(session->Window(), 0, 0);
    SDL_SetWindowSize(session->Window(), width, height);
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    while (x.SizeOf(id) != std::pair{width, height} && Clock::now() < giveUp) Settle(10);
    Settle(60);
    const WindowImage image = x.Grab(id);
    ASSERT_EQ(image.width, width);
    bool matched = false;
    for (const bool textShown : {true, false}) {
      matched = matched || WrongPixels(image, screen, vga::BlinkPhases{false, textShown}) == 0;
    }
    EXPECT_TRUE(matched) << width << "x" << height << " at scale " << window::LayoutFor(width, height, false).scale;
  }
}

// Samples the window for a while and notes when each phase flips.
TEST_F(WindowPixels, BlinkingTextAndTheCursorFlipAtTheVgaRates) {
  OpenWindow();
  screen.SetBackground(colour::kBlue);
  screen.ClearScreen();
  screen.MoveCursor(10, 3);
  screen.SetTextColour(colour::Blinking(colour::kYellow));
  screen.WriteText("BLINK");
  screen.SetTextColour(colour::kWhite);
  screen.WriteText(" steady");
  screen.MoveCursor(5, 20);
  Settle();

  // Whether a cell (at scale 2, no border) shows any pixel of `colour`.
  const auto cellShows = [&](int column, int row, int colour) {
    const WindowImage cell = x.Grab(id, (column - 1) * 18, (row - 1) * 32, 18, 32);
    for (std::uint32_t pixel : cell.pixels) {
      if (pixel == Rgb(colour)) return true;
    }
    return false;
  };
  std::vector<std::pair<Clock::time_point, vga::BlinkPhases>> seen;
  const auto until = Clock::now() + std::chrono::milliseconds(1400);
  while (Clock::now() < until) {
    Settle(2);
    seen.emplace_back(Clock::now(), vga::BlinkPhases{cellShows(5, 20, colour::kLightGrey), cellShows(10, 3, colour::kYellow)});
  }
  // Then the whole picture, exactly, in each of the four phases.
  std::vector<vga::BlinkPhases> checkedWhole;
  const auto giveUp = Clock::now() + std::chrono::seconds(5);
  while (checkedWhole.size() < 4 && Clock::now() < giveUp) {
    Settle(2);
    const vga::BlinkPhases shown{cellShows(5, 20, colour::kLightGrey), cellShows(10, 3, colour::kYellow)};
    if (std::find(checkedWhole.begin(), checkedWhole.end(), shown) != checkedWhole.end()) continue;
    checkedWhole.push_back(shown);
    // A phase may flip between the two grabs.
    EXPECT_EQ(FewestWrongPixels(x.Grab(id), screen), 0) << "cursor " << shown.cursorShown << ", text "
                                                        << shown.blinkingTextShown;
  }
  EXPECT_EQ(checkedWhole.size(), 4u) << "not every phase was seen";
  // The gaps between flips of each phase, leaving out the first and last
  // stretch, which the sampling cuts.
  const auto gaps = [&](bool vga::BlinkPhases::*phase) {
    std::vector<double> flips;
    for (std::size_t i = 1; i < seen.size(); ++i) {
      if (seen[i].second.*phase != seen[i - 1].second.*phase) {
        flips.push_back(std::chrono::duration<double, std::milli>(seen[i].first - seen[0].first).count());
      }
    }
    std::vector<double> between;
    for (std::size_t i = 1; i < flips.size(); ++i) between.push_back(flips[i] - flips[i - 1]);
    return between;
  };
  const std::vector<double> cursorGaps = gaps(&vga::BlinkPhases::cursorShown);
  const std::vector<double> textGaps = gaps(&vga::BlinkPhases::blinkingTextShown);
  ASSERT_GE(cursorGaps.size(), 6u);
  ASSERT_GE(textGaps.size(), 3u);
  // 8 and 16 frames at 70 Hz: on average, and each within what a sample
  // (some milliseconds, more on a busy machine) can blur.
  const auto average = [](const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
  };
  EXPECT_NEAR(average(cursorGaps), 114.3, 12) << "cursor";
  EXPECT_NEAR(average(textGaps), 228.6, 20) << "blinking text";
  for (double gap : cursorGaps) EXPECT_NEAR(gap, 114.3, 60) << "cursor";
  for (double gap : textGaps) EXPECT_NEAR(gap, 228.6, 60) << "blinking text";
}

}  // namespace
}  // namespace astrion::xtest
