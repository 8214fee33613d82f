// The program's entry point: reads the options that choose how the machine is
// provided, builds the host's platform around the terminal or a window and
// runs the game on it until it ends.
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <exception>
#include <memory>
#include <string_view>
#include <functional>
#include <vector>

#include "flow/program.h"
#include "platform/end_chain.h"
#include "platform/host/command_line.h"
#include "platform/host/end_hints.h"
#include "platform/host/host.h"
#include "platform/host/host_calendar.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_random.h"
#include "platform/host/host_serial_ports.h"
#include "platform/host/own_terminal.h"
#include "platform/host/room_check.h"
#include "platform/host/room_code.h"
#include "platform/host/standard_descriptors.h"
#include "platform/platform.h"
#include "platform/terminal/terminal_session.h"
#include "platform/video_memory.h"
#if ASTRION_SDL
#include "platform/host/sdl_speaker.h"
#include "platform/window/window_session.h"
#else
#include "platform/host/silent_speaker.h"
#endif

namespace astrion {

// Exit status when a window was asked for and none can be opened (EX_UNAVAILABLE).
constexpr int kNoWindowExitStatus = 69;

// Without a terminal on both sides nobody could see the screen or play.
constexpr std::string_view kNeedsTerminalLine =
    "astrion: needs a terminal of at least 80 x 25 characters on standard input and output "
    "(or --window)";

#if ASTRION_SDL
using HostSpeaker = SdlSpeaker;
#else
using HostSpeaker = SilentSpeaker;

// A program built without SDL has neither the window nor the sound; the
// package with SDL brings both.
constexpr std::string_view kNoWindowInThisBuildLine =
    "astrion: this astrion has no window: the package astrion-sdl brings it (or play with --terminal)";
constexpr std::string_view kNoSoundInThisBuildLine =
    "astrion: played without sound: the package astrion-sdl brings it (--mute says nothing)";
#endif

namespace {

void PrintLine(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// Runs the game on `host` (a terminal's or a window's) until it ends in any
// way; `start` brings the session up.
// `fileNotices` gets what the files have to tell the player after the end.
RunOutcome PlayOn(Host& host, HostSpeaker& speaker, VideoMemory& screen, EndChain& end, HostSerialPorts& serial,
                  const std::function<void()>& start, std::string& fileNotices) {
  HostFileSystem files{"."};
  HostCalendar calendar;
  HostRandom random;
  files.SetEndCheck([&host] { host.CheckForEnd(); });
  files.SetLockWait([&host](Microseconds timeout) { return host.WaitForEscape(timeout); });
  files.RemoveStaleCopies("astrion.hit");
  Platform platform = PlatformOf(screen, host, speaker, calendar, random, files, serial, end);
  RunOutcome outcome = RunProgramToItsEnd(platform, start);
  fileNotices = files.Notices();
  return outcome;
}

// After the session was restored: the lines for stderr, and the exit status.
// `lineOnScreen`: a run-time error's line stands on a screen that stays.
int Report(const RunOutcome& outcome, std::string_view fileNotices, HostSpeaker& speaker, bool lineOnScreen) {
  const ProgramEnd& result = outcome.end;
  // Also gives stderr back, which is quiet while the sound device opens.
  speaker.Close();
  if (!result.errorLine.empty() && !lineOnScreen) std::fprintf(stderr, "%s\n", result.errorLine.c_str());
  std::fwrite(fileNotices.data(), 1, fileNotices.size(), stderr);
  std::error_code noFolder;
  const std::string hint = EndHint(result, std::filesystem::current_path(noFolder), PlayerDataFolder());
  if (!hint.empty()) std::fprintf(stderr, "%s\n", hint.c_str());
  return result.exitCode;
}

}  // namespace

// A window where it was asked for, or where the program has no terminal
// (started from a desktop's menu) but a display.
bool WantsWindow(const CommandLine& options) {
  switch (options.frontEnd) {
    case CommandLine::FrontEnd::kWindow: return true;
    case CommandLine::FrontEnd::kTerminal: return false;
    case CommandLine::FrontEnd::kChosen: break;
  }
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
  return !terminal && (set("DISPLAY") || set("WAYLAND_DISPLAY"));
}

namespace {

int PlayInTerminal(const CommandLine& options, HostSerialPorts& serial) {
  VideoMemory screen;
  EndChain end;
  // Opens the sound device in the background while the terminal starts.
  HostSpeaker speaker(options.mute);
  TerminalSession terminal(screen, end);
  Host host(terminal);
  std::string fileNotices;
  const RunOutcome outcome =
      PlayOn(host, speaker, screen, end, serial, [&terminal] { terminal.Start(); }, fileNotices);
  // After a signal or an error the prompt goes below the screen, not into it.
  const bool abnormal = outcome.failed || outcome.end.exitCode != 0;
  terminal.Restore(abnormal ? Renderer::End::kBelowLastRow : Renderer::End::kAfterCursor);
  // A run-time error's line is on the screen already, which stays in the
  // terminal: where stderr is that terminal, once is enough.
  const int status =
      Report(outcome, fileNotices, speaker, !outcome.failed && SameTerminal(STDERR_FILENO, STDOUT_FILENO));
#if !ASTRION_SDL
  // Once the terminal is given back, where the line stays in sight.
  if (!options.mute) PrintLine(kNoSoundInThisBuildLine);
#endif
  return status;
}

int PlayInWindow([[maybe_unused]] const CommandLine& options, [[maybe_unused]] HostSerialPorts& serial) {
#if !ASTRION_SDL
  PrintLine(kNoWindowInThisBuildLine);
  return kNoWindowExitStatus;
#else
  VideoMemory screen;
  EndChain end;
  window::WindowSession window(screen, end, window::WindowOptions{options.aspect, 0, true});
  Host host(window);
  try {
    // Before the sound device opens in the background: SDL is set up by
    // one thread at a time.
    window.OpenVideo();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "astrion: %s\n", failure.what());
    return kNoWindowExitStatus;
  }
  SdlSpeaker speaker(options.mute);
  std::string fileNotices;
  const RunOutcome outcome =
      PlayOn(host, speaker, screen, end, serial, [&window, &host] { window.Start(host.GetKeyboard()); }, fileNotices);
  // The window goes whatever the end; its screen with it.
  window.Restore();
  return Report(outcome, fileNotices, speaker, false);
#endif
}

}  // namespace
}  // namespace astrion

int main(int argc, char** argv) {
  // A standard descriptor that was closed would go to the first file or pipe
  // the program opens, and the game would take it for its terminal.
  astrion::OpenMissingStandardDescriptors();
  using astrion::CommandLine;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const CommandLine options = astrion::ParseCommandLine(arguments);
  switch (options.action) {
    case CommandLine::Action::kError:
      std::fprintf(stderr, "%s\n", options.error.c_str());
      return astrion::kUsageExitStatus;
    case CommandLine::Action::kHelp:
      std::fputs(astrion::UsageText(astrion::PlayerDataFolder().string()).c_str(), stdout);
      return 0;
    case CommandLine::Action::kVersion:
      std::fwrite(astrion::kVersionText.data(), 1, astrion::kVersionText.size(), stdout);
      return 0;
    case CommandLine::Action::kNewRoom: {
      const std::string text = astrion::NewRoomText(astrion::RoomCodeText(astrion::FreshRoomSecret()));
      std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
    case CommandLine::Action::kRun:
      break;
  }
  for (std::size_t n = 1; n < options.comOptions.size(); ++n) {
    const std::string& device = options.comOptions[n];
    if (device.empty() || astrion::ParsePortOption(device).kind != astrion::PortOption::Kind::kDevice) continue;
    if (astrion::IsOwnTerminal(device)) {
      std::fprintf(stderr, "astrion: --com%zu %s is this program's own terminal, not a line to another machine (try --help)\n",
                   n, device.c_str());
      return astrion::kUsageExitStatus;
    }
  }
  // A file size limit then fails the write (error 101, through the end
  // procedures, the terminal restored) instead of killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const bool window = astrion::WantsWindow(options);
  if (!window && (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0)) {
    astrion::PrintLine(astrion::kNeedsTerminalLine);
    return astrion::kUsageExitStatus;
  }
  // What the ports need from the network is had, or said, before any screen.
  const auto serial = astrion::HostSerialPorts::Create(options.comOptions, options.brokers);
  if (const std::string problem = serial->ListenAtStart(options.comOptions); !problem.empty()) {
    std::fprintf(stderr, "astrion: %s\n", problem.c_str());
    return astrion::kListenFailedExitStatus;
  }
  if (const std::string problem = astrion::CheckRoomPorts(options); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return astrion::kRoomUnavailableExitStatus;
  }
  try {
    return window ? astrion::PlayInWindow(options, *serial) : astrion::PlayInTerminal(options, *serial);
  } catch (const std::exception& failure) {
    // Before the terminal was taken over: nothing to restore.
    std::fprintf(stderr, "astrion: %s\n", failure.what());
    return astrion::kInternalErrorExitStatus;
  }
}
