// Figures of the real game in a pseudo-terminal: start-up, the title's
// timing, CPU while waiting, key latency, bytes per frame and memory.
#include "terminal_figures.h"

#include <filesystem>
#include <thread>

#include "figures.h"
#include "keys.h"
#include "pty_process.h"

namespace astrion::bench {

namespace {

// Ends a synchronized update: once its last byte has arrived, the terminal can show the frame.
constexpr std::string_view kFrameEnd = "\x1b[?2026l";
constexpr auto kCpuWindow = std::chrono::seconds(3);

// The share of one core the game used over the next window.
double CpuShare(PtyProcess& game) {
  const auto before = game.CpuTime();
  const auto start = Clock::now();
  // Draining, not sleeping, keeps the game's output flowing during the window.
  game.Drain(std::chrono::duration_cast<std::chrono::milliseconds>(kCpuWindow));
  const auto used = game.CpuTime() - before;
  // Divides by the time that really passed, as the drain may overrun: 24 ms used in 3.0 s is 0.8
  // %.
  return 100.0 * std::chrono::duration<double>(used).count() /
         std::chrono::duration<double>(Clock::now() - start).count();
}

void ReportCpu(const std::string& where, double share) {
  // The verdict uses the unrounded share, so 0.996 prints as 1.00 and still passes.
  Report("CPU while waiting: " + where, Format("%.2f %% of a core", share), "< 1 %", share < 1.0);
}

// Both lists grow together, one entry for each key that was followed by a complete frame.
struct KeyTiming {
  std::vector<double> latencyMs;
  std::vector<double> frameBytes;
};

// Sends `key` and measures until the end of the frame that follows.
bool TimeKey(PtyProcess& game, std::string_view key, KeyTiming& timing) {
  // Taken before the key is sent, so the end of a frame already read cannot match.
  const std::size_t from = game.Output().size();
  const auto sent = Clock::now();
  game.Send(key);
  const std::size_t end = game.WaitFor(kFrameEnd, from, std::chrono::milliseconds(500));
  if (end == std::string::npos) return false;
  // WaitFor returns the offset just past the marker, which may belong to a later chunk; one less
  // is the marker's own last byte. Its arrival stamp is used, not the time at which the search
  // returned.
  timing.latencyMs.push_back(Milliseconds(game.ArrivalOf(end - 1) - sent));
  timing.frameBytes.push_back(static_cast<double>(end - from));
  return true;
}

// Both figures come from the same samples: a few slow keys can fail the second limit while the
// median still passes.
void ReportKeys(const std::string& what, const KeyTiming& timing) {
  const double median = Quantile(timing.latencyMs, 0.5);
  const double p99 = Quantile(timing.latencyMs, 0.99);
  Report("key release to updated screen, " + what + " (median)", Format("%.3f ms", median),
         "< 1 ms", median < 1.0);
  Report("key release to updated screen, " + what + " (99th pct)", Format("%.3f ms", p99),
         "< 2 ms", p99 < 2.0);
}

}  // namespace

// Takes one game through all its screens, and each step relies on the screen the one before left
// it on. The offsets kept on the way mark where later searches begin, so that text from earlier
// screens is not taken for new.
void MeasureTerminal(const Options& options) {
  const std::string folder = MakeGameFolder(options.dataFile);
  PtyProcess game(options.binary, {"--mute"}, folder);

  const std::size_t firstFrame = game.WaitFor(kFrameEnd, 0, std::chrono::seconds(5));
  if (firstFrame == std::string::npos) {
    Report("start to first frame", "no frame", "< 50 ms", false);
    return;
  }
  const double startMs = Milliseconds(game.ArrivalOf(firstFrame - 1) - game.Started());
  Report("start to first frame", Format("%.1f ms", startMs), "< 50 ms", startMs < 50.0);

  const std::size_t menu = game.WaitFor("<ESC> Ende", firstFrame, std::chrono::seconds(15));
  if (menu == std::string::npos) {
    Report("first title animation", "menu never shown", "6.2 s +/- 2 %", false);
    return;
  }
  const double titleMs = Milliseconds(game.ArrivalOf(menu - 1) - game.ArrivalOf(firstFrame - 1));
  // Signed error in percent: 6300 ms gives +1.6 and passes, 6330 ms gives +2.1 and fails.
  const double titleError = 100.0 * (titleMs - 6200.0) / 6200.0;
  Report("first title animation (first frame to menu)", Format("%.0f ms", titleMs),
         "6200 ms +/- 2 %", titleError > -2.0 && titleError < 2.0);

  ReportCpu("main menu", CpuShare(game));

  game.Send(keys::kF5);
  // Searches from the menu on and lets the new screen arrive before its CPU time is measured.
  game.WaitFor("Hall of Fame", menu, std::chrono::seconds(2));
  ReportCpu("hall-of-fame screen waiting for ESC", CpuShare(game));
  game.Send(keys::kEsc);
  game.Drain(std::chrono::milliseconds(200));

  game.Send(keys::kF4);
  game.Drain(std::chrono::milliseconds(100));
  game.Send("Bench\r");
  game.Drain(std::chrono::milliseconds(100));
  // Marks the output before the game starts; the search for the hall of fame after the game begins
  // here too, which leaves out the one opened with F5.
  const std::size_t beforeGame = game.Output().size();
  game.Send(keys::kF1);
  if (game.WaitFor("V1.04", beforeGame, std::chrono::seconds(3)) == std::string::npos) {
    Report("solo game", "did not start", "-", false);
    return;
  }
  // Lets the opening drawing finish, so that the share below covers only waiting.
  game.Drain(std::chrono::milliseconds(300));
  ReportCpu("solo game without input", CpuShare(game));

  KeyTiming moves;
  for (int i = 0; i < 200; ++i) {
    // Back and forth along the first row of the active view.
    TimeKey(game, (i / 9) % 2 == 0 ? keys::kRight : keys::kLeft, moves);
  }
  ReportKeys("cursor moves", moves);
  KeyTiming markers;
  for (int i = 0; i < 100; ++i) TimeKey(game, keys::kTab, markers);
  ReportKeys("marker toggles", markers);
  const double moveBytes = Quantile(moves.frameBytes, 0.5);
  // Given for comparison only, so it passes whatever the number is.
  Report("bytes written for one cursor move (median, real game)", Format("%.0f bytes", moveBytes),
         "see frame figures", true);

  // Leaves screen by screen: the first ESC ends the game, the second closes the hall of fame, the
  // third quits from the menu. The waits between them let each screen appear before the next key.
  game.Send(keys::kEsc);
  game.WaitFor("Hall of Fame", beforeGame, std::chrono::seconds(3));
  game.Drain(std::chrono::milliseconds(200));
  game.Send(keys::kEsc);
  game.Drain(std::chrono::milliseconds(200));
  game.Send(keys::kEsc);
  long peakKib = 0;
  const int exitCode = game.Wait(&peakKib);
  // The peak is in KiB and must stay below 16384; a non-zero exit code fails the figure as well.
  Report("peak resident set (terminal front end)", Format("%.1f MiB", static_cast<double>(peakKib) / 1024.0),
         "< 16 MiB", peakKib < 16 * 1024 && exitCode == 0);
  // Only after Wait, when the game no longer runs in the folder.
  std::filesystem::remove_all(folder);
}

}  // namespace astrion::bench
