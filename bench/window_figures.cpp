// Figures of the window front end at scale 2 on a private X server (Xvfb),
// the picture drawn by the program into SDL's window surface: video memory
// change to frame, key-up to changed frame, CPU while the menu and a game
// wait, start to first frame, and peak memory.
#include "window_figures.h"

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "figures.h"
#include "platform/end_chain.h"
#include "platform/scan_codes.h"
#include "platform/video_memory.h"
#include "platform/window/window_front_end.h"
#include "window_harness.h"

namespace astrion::bench {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kCpuWindow = std::chrono::seconds(3);

// The scheduler's nanoseconds of every thread of `pid`.
std::chrono::nanoseconds CpuTimeOf(pid_t pid) {
  std::error_code error;
  long long nanoseconds = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long onCpu = 0;
    if (schedstat >> onCpu) nanoseconds += onCpu;
  }
  return std::chrono::nanoseconds(nanoseconds);
}

double CpuShare(pid_t pid) {
  const auto before = CpuTimeOf(pid);
  const auto start = SteadyClock::now();
  std::this_thread::sleep_for(kCpuWindow);
  return 100.0 * std::chrono::duration<double>(CpuTimeOf(pid) - before).count() /
         std::chrono::duration<double>(SteadyClock::now() - start).count();
}

long PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

bool MenuShown(const xtest::ShownScreen& s) {
  return s.Text(24, 26, 10) == "<ESC> Ende" && s.Text(21, 27, 17) == "<F5> Hall of Fame";
}

bool GameShown(const xtest::ShownScreen& s) { return s.Text(25, 19, 13) == "<CTRL>: Suche"; }

// The real program: start-up, CPU in the menu and in a game, memory.
void MeasureProgram(xtest::XDisplay& x) {
  const auto started = SteadyClock::now();
  xtest::WindowProgram game(x);
  std::optional<double> firstFrameMs;
  // The window's first frame is drawn as soon as the window is mapped.
  while (SteadyClock::now() - started < std::chrono::seconds(10)) {
    const auto found = x.FindWindow(window::kWindowTitle, xtest::Millis{0});
    if (found && x.Grab(*found, 0, 0, 1, 1).width == 1) {
      firstFrameMs = Milliseconds(SteadyClock::now() - started);
      break;
    }
  }
  if (!firstFrameMs || !game.WaitForWindow()) {
    Report("window: start to first frame", "no window", "< 150 ms", false);
    return;
  }
  Report("window: start to first frame", Format("%.1f ms", *firstFrameMs), "< 150 ms", *firstFrameMs < 150.0);

  if (!game.WaitFor(MenuShown, std::chrono::seconds(20))) {
    Report("window: CPU while the menu waits", "no menu", "< 1 %", false);
    return;
  }
  const double menuShare = CpuShare(game.Pid());
  Report("window: CPU while the menu waits (blink included)", Format("%.2f %% of a core", menuShare), "< 1 %",
         menuShare < 1.0);

  game.Tap("F4");
  game.WaitForText(1, 1, "Ihr Name?: ");
  game.Type("Bench");
  game.Tap("Return");
  game.WaitForText(20, 49, "[Bench]");
  game.Tap("F1");
  if (!game.WaitFor(GameShown)) {
    Report("window: CPU while a game waits", "no game", "< 1 %", false);
    return;
  }
  const double gameShare = CpuShare(game.Pid());
  Report("window: CPU while a game waits (blink included)", Format("%.2f %% of a core", gameShare), "< 1 %",
         gameShare < 1.0);
  const long peak = PeakKib(game.Pid());
  Report("window: peak resident memory", Format("%.1f MiB", static_cast<double>(peak) / 1024.0), "< 64 MiB",
         peak > 0 && peak < 64 * 1024);
}

// In this process: the window's own cost from a change to the frame.
void MeasureWindowFrames() {
  VideoMemory screen;
  EndChain end;
  window::WindowFrontEnd frontEnd(screen, end, window::WindowOptions{false, 2});
  frontEnd.Start();
  window::WindowSession& session = frontEnd.Session();

  // A cursor move of the game: two cells change colour.
  std::vector<double> frameMs;
  for (int i = 0; i < 400; ++i) {
    const auto before = SteadyClock::now();
    const std::uint64_t shown = session.FramesShown();
    screen.MoveCursor(3 + 2 * (i % 10), 5);
    screen.SetTextColour(i % 2 == 0 ? 14 : 7);
    screen.WriteText(".");
    session.Present();
    if (session.FramesShown() != shown) frameMs.push_back(Milliseconds(SteadyClock::now() - before));
  }
  const double median = Quantile(frameMs, 0.5);
  const double p99 = Quantile(frameMs, 0.99);
  Report("window: video memory change to frame (median)", Format("%.3f ms", median), "< 1 ms", median < 1.0);
  Report("window: video memory change to frame (99th pct)", Format("%.3f ms", p99), "< 2 ms", p99 < 2.0);

  // SDL key-up events from another thread; the game's key reader polls the
  // port and moves the cursor when it sees the release; the time is taken
  // when the frame has gone to the X server.
  std::atomic<SteadyClock::rep> releasedAt{0};
  std::atomic<bool> done{false};
  const Uint32 windowId = SDL_GetWindowID(session.Window());
  std::thread typist([&] {
    for (int i = 0; i < 60; ++i) {
      for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        SDL_Event event{};
        event.type = type;
        event.key.windowID = windowId;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_RIGHT;
        event.key.keysym.sym = SDLK_RIGHT;
        if (type == SDL_KEYUP) releasedAt = SteadyClock::now().time_since_epoch().count();
        SDL_PushEvent(&event);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    done = true;
    frontEnd.GetClock().Wake();
  });
  std::vector<double> keyMs;
  bool moved = false;
  session.SetFrameListener([&] {
    if (!moved) return;
    moved = false;
    const SteadyClock::time_point at{SteadyClock::duration(releasedAt.load())};
    keyMs.push_back(Milliseconds(SteadyClock::now() - at));
  });
  std::uint8_t last = 0;
  int column = 3;
  while (!done) {
    const std::uint8_t byte = frontEnd.GetKeyboard().ReadDataPort();
    if (unsigned{byte} >= unsigned{last} + scan::kBreakBit && last == scan::kRight) {
      // The cell the cursor leaves and the one it enters change colour, as
      // in the game's views.
      screen.MoveCursor(column, 6);
      screen.SetTextColour(7);
      screen.WriteText(".");
      column = column >= 21 ? 3 : column + 2;
      screen.MoveCursor(column, 6);
      screen.SetTextColour(14);
      screen.WriteText(".");
      moved = true;
    }
    last = byte;
  }
  session.SetFrameListener(nullptr);
  typist.join();
  const double keyMedian = Quantile(keyMs, 0.5);
  Report("window: key-up event to changed frame (median)", Format("%.3f ms", keyMedian), "< 2 ms",
         keyMs.size() >= 50 && keyMedian < 2.0);
  Note("window: key-up event to changed frame (99th pct)", Format("%.3f ms", Quantile(keyMs, 0.99)));
}

// Closes of the window at random moments from its first frame, through the
// title's animation and its tones, into the menu: how many end the program
// (129) within 100 ms, and how soon.
void MeasureWindowCloses(xtest::XDisplay& x) {
  constexpr int kCloses = 100;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> moment(0, 8500);
  int ended = 0;
  std::vector<double> endMs;
  for (int close = 0; close < kCloses; ++close) {
    xtest::WindowProgram program(x, {"--window"});
    if (!program.WaitForWindow()) continue;
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
    const auto asked = SteadyClock::now();
    x.AskToClose(program.Window());
    const auto status = program.WaitForExit(std::chrono::seconds(3));
    const double ms = Milliseconds(SteadyClock::now() - asked);
    if (status == 129) endMs.push_back(ms);
    if (status == 129 && ms < 100.0) ++ended;
  }
  Report("window: closes at random moments ended (129) within 100 ms",
         std::to_string(ended) + " of " + std::to_string(kCloses), "every one", ended == kCloses);
  Note("window: close to the program's end (median, worst)",
       Format("%.1f ms, ", Quantile(endMs, 0.5)) + Format("%.1f ms", Quantile(endMs, 1.0)));
}

}  // namespace

void MeasureWindowCloses(const Options&) {
  std::optional<xtest::XDisplay> x;
  try {
    x.emplace();
  } catch (const std::exception&) {
    Report("window closes", "no X server", "Xvfb", false);
    return;
  }
  MeasureWindowCloses(*x);
}

void MeasureWindow(const Options&) {
  std::optional<xtest::XDisplay> x;
  try {
    x.emplace();
  } catch (const std::exception&) {
    Report("window figures", "no X server", "Xvfb", false);
    return;
  }
  MeasureWindowFrames();
  MeasureProgram(*x);
}

}  // namespace astrion::bench
