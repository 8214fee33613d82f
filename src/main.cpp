// The program's entry point: reads the options that choose how the machine is
// provided, builds the host's platform around the terminal and runs the game
// on it until it ends.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "flow/program.h"
#include "platform/end_chain.h"
#include "platform/host/command_line.h"
#include "platform/host/end_hints.h"
#include "platform/host/host_calendar.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_random.h"
#include "platform/host/host_serial_ports.h"
#include "platform/host/sdl_speaker.h"
#include "platform/host/standard_descriptors.h"
#include "platform/platform.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/video_memory.h"

namespace astrion {

// Exit status when the program fails in a way it has no report for (EX_SOFTWARE).
constexpr int kInternalErrorExitStatus = 70;

// Without a terminal on both sides nobody could see the screen or play.
constexpr std::string_view kNeedsTerminalLine =
    "astrion: needs a terminal of at least 80 x 25 characters on standard input and output";

namespace {

int Play(const CommandLine& options) {
  HostFileSystem files{"."};
  // Opens the sound device in the background while the terminal starts.
  SdlSpeaker speaker(options.mute);
  HostCalendar calendar;
  HostRandom random;
  VideoMemory screen;
  EndChain end;
  TerminalFrontEnd terminal(screen, end);
  files.SetEndCheck([&terminal] { terminal.CheckForEnd(); });
  const std::unique_ptr<HostSerialPorts> serial =
      HostSerialPorts::Create(options.comOptions, terminal.GetClock());

  ProgramEnd result;
  bool failed = false;
  try {
    terminal.Start();
    Platform platform{screen,   terminal.GetKeyboard(), speaker, terminal.GetClock(), calendar,
                      random,   files,                  *serial, end};
    result = RunProgram(platform);
  } catch (const ProgramEnd& ended) {
    result = ended;
  } catch (const std::exception& failure) {
    failed = true;
    result = {kInternalErrorExitStatus, std::string("astrion: ") + failure.what()};
  } catch (...) {
    failed = true;
    result = {kInternalErrorExitStatus, "astrion: internal error"};
  }
  if (failed) {
    // The run did not end through EndProgram: its end procedures (closing the
    // ports, the lock states) are still due.
    try {
      end.RunEndProcedures();
    } catch (...) {
    }
  }
  // After a signal or an error the prompt goes below the screen, not into it.
  terminal.Restore(failed || result.exitCode != 0);
  // Also gives stderr back, which is quiet while the sound device opens.
  speaker.Close();
  // A run-time error's line is on the screen already, which stays in the
  // terminal: where stderr is that terminal, once is enough.
  const bool lineOnScreen = !failed && SameTerminal(STDERR_FILENO, STDOUT_FILENO);
  if (!result.errorLine.empty() && !lineOnScreen) std::fprintf(stderr, "%s\n", result.errorLine.c_str());
  std::error_code noFolder;
  const std::string hint = EndHint(result, std::filesystem::current_path(noFolder), PlayerDataFolder());
  if (!hint.empty()) std::fprintf(stderr, "%s\n", hint.c_str());
  return result.exitCode;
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
    case CommandLine::Action::kRun:
      break;
  }
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(astrion::kNeedsTerminalLine.size()),
                 astrion::kNeedsTerminalLine.data());
    return astrion::kUsageExitStatus;
  }
  try {
    return astrion::Play(options);
  } catch (const std::exception& failure) {
    // Before the terminal was taken over: nothing to restore.
    std::fprintf(stderr, "astrion: %s\n", failure.what());
    return astrion::kInternalErrorExitStatus;
  }
}
