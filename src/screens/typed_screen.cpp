/*
 * Types lines one character at a time, with a short click after each; once the flag has been
 * cleared, the same loop runs without sound or waiting.
 */
#include "screens/typed_screen.h"

#include "screens/sound_cue.h"

namespace astrion {

namespace {

constexpr int kClickHertz = 60;
constexpr std::uint32_t kClickMs = 10;

}  // namespace

void TypeScreen(Run& run, std::span<const TypedLine> lines, bool& firstTime) {
  VideoMemory& screen = run.platform.screen;
  SoundCue sound(run.platform, firstTime);
  screen.ClearScreen();
  for (const TypedLine& line : lines) {
    for (std::size_t c = 0; c < line.text.Length(); ++c) {
      screen.SetTextColour(line.colour);
      // Screen columns count from 1, so index 0 lands in column 1.
      screen.MoveCursor(static_cast<int>(c) + 1, line.row);
      screen.WriteChar(line.text[c]);
      sound.Tone(kClickHertz);
      sound.Pause(kClickMs);
      sound.Silence();
    }
  }
  firstTime = false;
}

}  // namespace astrion
