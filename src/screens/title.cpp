// The title above the main menu: the maker's words slide in, the picture's
// halves slide together and rise, and the subtitle runs in on a red band.
#include <algorithm>
#include <string_view>

#include "platform/text_colours.h"
#include "screens/logo.h"
#include "screens/screens.h"
#include "screens/sound_cue.h"

namespace astrion {

namespace {

constexpr std::string_view kLeftWord = "tremix";
constexpr std::string_view kRightWord = "quintbyte";
constexpr std::string_view kSubtitle = "Vuvav 3O";
constexpr std::string_view kNineBlanks = "         ";

constexpr int kSubtitleRow = 14;
constexpr int kSubtitleColumn = 36;

void WriteAt(VideoMemory& screen, int column, int row, std::string_view text) {
  screen.MoveCursor(column, row);
  screen.WriteText(text);
}

// The upper word moves left from column 73 to 37 while the lower one moves right from column 1,
// under one tone that climbs from 55 to 235 hertz.
void SlideInMakersWords(VideoMemory& screen, SoundCue& sound) {
  for (int x = 1; x <= 37; ++x) {
    sound.Tone(5 * x + 50);
    WriteAt(screen, 74 - x, 1, kLeftWord);
    // The lower word reaches its place at x = 35 and waits there while the upper one takes two
    // more steps.
    const int column = std::min(x, 35);
    WriteAt(screen, column, 2, kRightWord);
    sound.Pause(40);
    WriteAt(screen, 74 - x, 1, kNineBlanks);
    WriteAt(screen, column, 2, kNineBlanks);
  }
  sound.Silence();
  // The last pass of the loop blanked both words, so they are written once more to stay.
  WriteAt(screen, 37, 1, kLeftWord);
  WriteAt(screen, 35, 2, kRightWord);
  sound.Pause(1000);
}

// Two movements: the row groups close in to column 18, then the whole picture rises from base row
// 10 to 3. Each step erases before the next draws, or rows would leave trails. At base row 3 the
// picture fills rows 4 to 12, below the words and above the subtitle.
void AssembleLogo(Run& run, SoundCue& sound) {
  run.platform.screen.SetTextColour(colour::kYellow);
  for (int x = 1; x <= kLogoHomeColumn; ++x) {
    sound.Tone(10 * x + 50);
    DrawLogo(run, x, 10);
    sound.Pause(40);
    sound.Silence();
    EraseLogo(run, x, 10);
  }
  for (int y = 10; y >= 3; --y) {
    DrawLogo(run, kLogoHomeColumn, y);
    sound.Pause(70);
    EraseLogo(run, kLogoHomeColumn, y);
  }
  // The rise ended with an erase at row 3, so the picture needs this final draw.
  DrawLogo(run, kLogoHomeColumn, 3);
  sound.Pause(1000);
}

// Leaves the red background in force; the menu sets black again.
void RunInSubtitle(VideoMemory& screen, SoundCue& sound) {
  screen.SetTextColour(colour::Blinking(colour::kWhite));
  screen.SetBackground(colour::kRed);
  for (int x = 72; x >= kSubtitleColumn; --x) {
    sound.Tone(2 * x + 50);
    WriteAt(screen, x, kSubtitleRow, kSubtitle);
    sound.Pause(20);
    // One blank wider than the subtitle: the first pass reaches column 80, and the blanks leave
    // red behind as the text moves left.
    WriteAt(screen, x, kSubtitleRow, kNineBlanks);
  }
  WriteAt(screen, kSubtitleColumn, kSubtitleRow, kSubtitle);
  // Carries the red on from column 35 to 1, so the band spans the row.
  for (int x = kSubtitleColumn - 1; x >= 1; --x) {
    sound.Tone(2 * x + 50);
    WriteAt(screen, x, kSubtitleRow, " ");
    sound.Pause(20);
  }
  sound.Silence();
}

}  // namespace

void ShowTitle(Run& run) {
  VideoMemory& screen = run.platform.screen;
  // Takes the flag's value now; it is cleared only after the last step.
  SoundCue sound(run.platform, run.flow.TitleFirstTime);
  screen.ClearScreen();
  screen.SetTextColour(colour::kWhite);
  SlideInMakersWords(screen, sound);
  AssembleLogo(run, sound);
  RunInSubtitle(screen, sound);
  run.flow.TitleFirstTime = false;
}

}  // namespace astrion
