/*
 * Takes keystrokes one by one until Enter and keeps the text and its echo in step, so that the
 * cursor stands right behind the last character kept.
 */
#include "flow/line_input.h"

namespace astrion {

namespace {

constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kDelete = 0x7F;

bool Printable(std::uint8_t character) {
  return character >= kFirstPrintable && character != kDelete;
}

}  // namespace

void ReadLine(Run& run, ShortString& line) {
  VideoMemory& screen = run.platform.screen;
  Keyboard& keyboard = run.platform.keyboard;
  // From column 12 there is room for 79 - 12 + 1 = 68 characters; from column 80 there is none.
  const int room = kLastInputColumn - screen.CursorColumn() + 1;
  const std::size_t longest = room > 0 ? static_cast<std::size_t>(room) : 0;
  line.Clear();
  for (;;) {
    const std::uint8_t character = keyboard.TakeKeystroke().character;
    if (character == kEnterCharacter) {
      screen.EndLine();
      return;
    }
    if (character == kBackspaceCharacter) {
      if (line.Empty()) continue;
      line.Truncate(line.Length() - 1);
      screen.MoveCursor(screen.CursorColumn() - 1, screen.CursorRow());
      screen.WriteChar(' ');
      // Writing the blank moved the cursor on again, hence the second step back.
      screen.MoveCursor(screen.CursorColumn() - 1, screen.CursorRow());
    } else if (Printable(character) && line.Length() < longest) {
      line.Append(character);
      screen.WriteChar(character);
    }
  }
}

}  // namespace astrion
