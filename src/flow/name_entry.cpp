#include "flow/name_entry.h"

#include "flow/line_input.h"
#include "platform/cp437.h"

namespace astrion {

namespace {

constexpr int kFieldColumn = 12;  // the first underscore
constexpr int kPromptRow = 1;
constexpr std::size_t kLongestName = 10;

}  // namespace

void EnterName(Run& run) {
  VideoMemory& screen = run.platform.screen;
  ShortString& name = run.flow.PlayerName;
  screen.ClearScreen();
  screen.MoveCursor(1, kPromptRow);
  screen.WriteText(Cp437("Ihr Name?: __________"));
  name.Clear();
  // A refused text stays on the screen; the next one overwrites it.
  do {
    screen.MoveCursor(kFieldColumn, kPromptRow);
    ReadLine(run, name);
  } while (name.Empty() || name.Length() > kLongestName);
  run.flow.NameEntered = true;
}

}  // namespace astrion
