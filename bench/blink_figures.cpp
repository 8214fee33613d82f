// The bytes the presenter writes for each blink phase, where the terminal
// cannot blink and the front end blinks the cells itself: the real game in a
// pseudo-terminal that calls itself kitty, on the menu (one blinking item
// until a name is entered) and on the help screen (five blinking lines).
#include <filesystem>
#include <string>

#include "figures.h"
#include "keys.h"
#include "pty_process.h"
#include "terminal_figures.h"

namespace astrion::bench {

namespace {

constexpr std::string_view kFrameEnd = "\x1b[?2026l";
constexpr auto kWindow = std::chrono::milliseconds(2300);

int FramesIn(std::string_view written) {
  int frames = 0;
  for (std::size_t at = written.find(kFrameEnd); at != std::string::npos; at = written.find(kFrameEnd, at + 1)) {
    ++frames;
  }
  return frames;
}

// Waits until the game draws nothing but the blink phases (at most three
// frames in half a second); false when it never does within `timeout`.
bool WaitUntilOnlyBlinking(PtyProcess& game, std::chrono::seconds timeout) {
  const auto giveUp = Clock::now() + timeout;
  while (Clock::now() < giveUp) {
    const std::size_t from = game.Output().size();
    game.Drain(std::chrono::milliseconds(500));
    if (FramesIn(std::string_view(game.Output()).substr(from)) <= 3) return true;
  }
  return false;
}

// Frames and bytes over the next window, with nothing else changing.
void ReportPhases(PtyProcess& game, const std::string& where) {
  game.Drain(std::chrono::milliseconds(300));  // what the last key drew
  const std::size_t from = game.Output().size();
  const auto start = Clock::now();
  game.Drain(kWindow);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string written = game.Output().substr(from);
  const int frames = FramesIn(written);
  const double perPhase = frames > 0 ? static_cast<double>(written.size()) / frames : 0.0;
  Note("bytes per blink phase by the presenter, " + where, Format("%.0f bytes", perPhase));
  // About twice a second shown and hidden: 4.4 phases a second.
  const double rate = frames / seconds;
  Report("blink phases per second, " + where, Format("%.2f", rate), "4.38 (VGA) +/- 10 %",
         rate > 4.38 * 0.9 && rate < 4.38 * 1.1);
}

}  // namespace

void MeasureBlink(const Options& options) {
  const std::string folder = MakeGameFolder(options.dataFile);
  PtyProcess game(options.binary, {"--mute"}, folder, false, "xterm-kitty");
  if (game.WaitFor("<ESC> Ende", 0, std::chrono::seconds(15)) == std::string::npos) {
    Report("blink phases", "menu never shown", "-", false);
    return;
  }
  ReportPhases(game, "menu");
  game.Send(keys::kF6);
  // The first time, the help is typed out character by character.
  if (WaitUntilOnlyBlinking(game, std::chrono::seconds(40))) {
    ReportPhases(game, "help screen");
  } else {
    Report("blink phases, help screen", "help never shown", "-", false);
  }
  game.Send(keys::kEsc);
  game.Drain(std::chrono::milliseconds(300));
  game.Send(keys::kEsc);
  game.Wait();
  std::filesystem::remove_all(folder);
}

}  // namespace astrion::bench
