// The hall-of-fame screen: title, headings, 20 rows and the way back.
#include "halloffame/hall_of_fame.h"
#include "platform/cp437.h"
#include "platform/text_colours.h"

namespace astrion {

namespace {

// The blanks around the words are part of the bar: they are written on red too, so the title gets
// a coloured strip instead of just coloured letters.
constexpr ShortString kTitle = Cp437("                 Hall of Fame                  ");
constexpr ShortString kFooter = Cp437("           mit <ESC> zum Hauptmenu             ");
constexpr int kBannerColumn = 17;
constexpr int kFirstRow = 4;  // entry i on row i + 3

struct Heading {
  int column;
  ShortString text;
};
// The columns match those of the figures below, except that "Pos.:" starts one column left of its
// numbers.
constexpr std::array<Heading, 5> kHeadings = {{
    {18, Cp437("Pos.:")},
    {25, Cp437("Name:")},
    {38, Cp437("Züge:")},
    {45, Cp437("Fort.:")},
    {53, Cp437("Datum:")},
}};
constexpr int kPositionColumn = 19;
constexpr int kNameColumn = 25;
constexpr int kMovesColumn = 38;
constexpr int kProgressColumn = 45;
constexpr int kDateColumn = 53;

// One blank for each bound the value is below: numbers right-aligned.
void WritePadded(VideoMemory& screen, std::int32_t value, std::initializer_list<std::int32_t> bounds) {
  // With bounds 1000, 100 and 10, the value 42 is below the first two and gets two blanks, and 5
  // gets three: both end in the fourth column.
  for (const std::int32_t bound : bounds) {
    if (value < bound) screen.WriteChar(' ');
  }
  screen.WriteNumber(value);
}

}  // namespace

// Only draws and returns at once; the wait for ESC that the footer promises is left to the caller.
void ShowHallOfFame(Run& run) {
  VideoMemory& screen = run.platform.screen;
  screen.ClearScreen();
  screen.SetTextColour(colour::kWhite);
  screen.SetBackground(colour::kRed);
  screen.MoveCursor(kBannerColumn, 1);
  screen.WriteText(kTitle);

  screen.SetTextColour(colour::kLightGrey);
  screen.SetBackground(colour::kBlack);
  for (const Heading& heading : kHeadings) {
    screen.MoveCursor(heading.column, 3);
    screen.WriteText(heading.text);
  }

  for (int i = 1; i <= kHofEntries; ++i) {
    const HofEntry& entry = run.hof.HallOfFame[static_cast<std::size_t>(i - 1)];
    const int row = i + kFirstRow - 1;
    // HofHighlight counts from 1 as i does, so its initial 0 matches no row and nothing blinks
    // until a result has been ranked.
    const bool highlighted = i == run.hof.HofHighlight;
    if (highlighted) screen.SetTextColour(colour::Blinking(colour::kLightGrey));
    screen.MoveCursor(kPositionColumn, row);
    if (i < 10) screen.WriteChar(' ');
    screen.WriteNumber(i);
    screen.WriteChar('.');
    screen.MoveCursor(kNameColumn, row);
    screen.WriteText(entry.HofName);
    screen.MoveCursor(kMovesColumn, row);
    WritePadded(screen, entry.HofMoves, {1000, 100, 10});
    screen.MoveCursor(kProgressColumn, row);
    WritePadded(screen, entry.HofProgress, {100, 10});
    screen.WriteText(std::string_view(" %"));
    screen.MoveCursor(kDateColumn, row);
    screen.WriteText(entry.HofDate);
    // Without this the rows below the highlighted one would blink as well.
    if (highlighted) screen.SetTextColour(colour::kLightGrey);
  }

  screen.SetTextColour(colour::kLightGrey);
  screen.SetBackground(colour::kBlack);
  screen.MoveCursor(kBannerColumn, 25);
  screen.WriteText(kFooter);
}

}  // namespace astrion
