// The options of the executable. They choose how the machine is provided (which
// devices are COM1..COM4, whether the speaker sounds); the game reads none.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace astrion {

// Exit status for a wrong command line (EX_USAGE of sysexits.h).
inline constexpr int kUsageExitStatus = 64;

inline constexpr std::string_view kVersionText = "astrion 1.04\n";

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kNewRoom, kError };

  Action action = Action::kRun;
  // Index 1..4 is COM1..COM4; an empty string is a port not named.
  std::array<std::string, 5> comOptions;
  bool mute = false;
  // --broker URL, in the order given: the brokers a room tries.
  std::vector<std::string> brokers;
  // Which front end shows the game: chosen by where the program was started
  // (a terminal, or a desktop without one), or named by --window/--terminal.
  enum class FrontEnd { kChosen, kWindow, kTerminal };
  FrontEnd frontEnd = FrontEnd::kChosen;
  // The window's cells shown 9 x 20, about the 4 : 3 of a VGA monitor.
  bool aspect = false;
  // One line, without its newline, when action is kError.
  std::string error;
};

// `arguments` are the words after the program's name.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// Empty when `device` is a valid COM port device, else what is wrong with it.
std::string CheckComDevice(std::string_view device);

// What --new-room prints: a fresh code, and the page's link that joins it.
std::string NewRoomText(std::string_view code);

// The text of --help; `dataFolder` is where the astrion command keeps the
// player's hall of fame.
std::string UsageText(std::string_view dataFolder);

}  // namespace astrion
