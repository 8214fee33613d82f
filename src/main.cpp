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
#include <type_traits>
#include <vector>

#include "flow/program.h"
#include "platform/end_chain.h"
#include "platform/host/command_line.h"
#include "platform/host/end_hints.h"
#include "platform/host/host_calendar.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_random.h"
#include "platform/host/host_serial_ports.h"
#include "platform/host/own_terminal.h"
#include "platform/host/room_check.h"
#include "platform/host/room_code.h"
#include "platform/host/sdl_speaker.h"
#include "platform/host/standard_descriptors.h"
#include "platform/platform.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/video_memory.h"
#include "platform/window/window_front_end.h"

namespace astrion {

// Exit status when a window was asked for and none can be opened (EX_UNAVAILABLE).
constexpr int kNoWindowExitStatus = 69;

// Without a terminal on both sides nobody could see the screen or play.
constexpr std::string_view kNeedsTerminalLine =
    "astrion: needs a terminal of at least 80 x 25 characters on standard input and output "
    "(or --window)";

namespace {

// Runs the game on `frontEnd` (a terminal's or a window's) to its end.
template <typename FrontEnd>
int PlayOn(FrontEnd& frontEnd, SdlSpeaker& speaker, VideoMemory& screen, EndChain& end,
           HostSerialPorts& serial) {
  HostFileSystem files{"."};
  HostCalendar calendar;
  HostRandom random;
  files.SetEndCheck([&frontEnd] { frontEnd.CheckForEnd(); });
  files.SetLockWait([&frontEnd](Microseconds timeout) { return frontEnd.WaitForEscape(timeout); });
  files.RemoveStaleCopies("astrion.hit");
  Platform platform{screen,   frontEnd.GetKeyboard(), speaker, frontEnd.GetClock(), calendar,
                    random,   files,                  serial, end};
  const RunOutcome outcome = RunProgramToItsEnd(platform, [&frontEnd] { frontEnd.Start(); });
  const ProgramEnd& result = outcome.end;
  const bool failed = outcome.failed;
  // After a signal or an error the prompt goes below the screen, not into it.
  frontEnd.Restore(failed || result.exitCode != 0);
  // Also gives stderr back, which is quiet while the sound device opens.
  speaker.Close();
  // A run-time error's line is on the screen already, which stays in the
  // terminal: where stderr is that terminal, once is enough. A window's
  // screen is gone once it closes.
  const bool lineOnScreen = std::is_same_v<FrontEnd, TerminalFrontEnd> && !failed &&
                            SameTerminal(STDERR_FILENO, STDOUT_FILENO);
  if (!result.errorLine.empty() && !lineOnScreen) std::fprintf(stderr, "%s\n", result.errorLine.c_str());
  std::fputs(files.Notices().c_str(), stderr);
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

int Play(const CommandLine& options, bool window, HostSerialPorts& serial) {
  VideoMemory screen;
  EndChain end;
  if (window) {
    window::WindowFrontEnd frontEnd(screen, end, window::WindowOptions{options.aspect, 0, true});
    try {
      // Before the sound device opens in the background: SDL is set up by
      // one thread at a time.
      frontEnd.OpenVideo();
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "astrion: %s\n", failure.what());
      return kNoWindowExitStatus;
    }
    SdlSpeaker speaker(options.mute);
    return PlayOn(frontEnd, speaker, screen, end, serial);
  }
  // Opens the sound device in the background while the terminal starts.
  SdlSpeaker speaker(options.mute);
  TerminalFrontEnd terminal(screen, end);
  return PlayOn(terminal, speaker, screen, end, serial);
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
    std::fprintf(stderr, "%.*s\n", static_cast<int>(astrion::kNeedsTerminalLine.size()),
                 astrion::kNeedsTerminalLine.data());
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
    return astrion::Play(options, window, *serial);
  } catch (const std::exception& failure) {
    // Before the terminal was taken over: nothing to restore.
    std::fprintf(stderr, "astrion: %s\n", failure.what());
    return astrion::kInternalErrorExitStatus;
  }
}
