#include "platform/terminal/terminal_facts.h"

#include <array>
#include <cstdlib>
#include <string_view>

// Last: its capability macros (lines, columns, ...) would clash with names above.
#include <term.h>

namespace astrion {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Terminals that show SGR 5 as nothing or as a bright background. Names as
// they appear in TERM or at the start of an XTVERSION answer.
constexpr std::array<std::string_view, 5> kNoBlink = {"kitty", "alacritty", "zutty", "rxvt", "linux"};

bool NamedNoBlink(std::string_view name) {
  for (std::string_view known : kNoBlink) {
    if (StartsWith(name, known) || StartsWith(name, std::string("xterm-") + std::string(known))) return true;
  }
  return false;
}

// XTVERSION names of terminals that draw 24-bit colour themselves.
constexpr std::array<std::string_view, 5> kTrueColourVersions = {"kitty", "foot", "WezTerm", "XTerm", "contour"};

}  // namespace

TerminalFacts DecideTerminalFacts(const TerminalReport& report) {
  TerminalFacts facts;
  const std::string_view term = report.term;
  const std::string_view version = report.version;
  const bool tmux = StartsWith(term, "tmux") || StartsWith(version, "tmux");
  // GNU screen drops 24-bit colour sequences: COLORTERM inherited from the
  // terminal outside it does not reach the screen.
  const bool gnuScreen = StartsWith(term, "screen") && !tmux;
  const bool linuxConsole = term == "linux";

  bool trueColour = report.terminfoRgb;
  if (!gnuScreen) {
    trueColour = trueColour || report.colorTerm == "truecolor" || report.colorTerm == "24bit";
    for (std::string_view known : kTrueColourVersions) trueColour = trueColour || StartsWith(version, known);
  }
  if (gnuScreen || linuxConsole) trueColour = false;

  if (trueColour) {
    facts.colours = ColourMode::kTrueColour;
  } else if (report.terminfoColours >= 256 || Contains(term, "256color")) {
    facts.colours = ColourMode::k256;
  }
  facts.presenterBlinks = NamedNoBlink(version) || NamedNoBlink(term);
  facts.keepsIntensity = linuxConsole;
  return facts;
}

TerminalReport ReportFromEnvironment() {
  TerminalReport report;
  if (const char* term = std::getenv("TERM")) report.term = term;
  if (const char* colorTerm = std::getenv("COLORTERM")) report.colorTerm = colorTerm;
  if (report.term.empty()) return report;
  // Only the entry's capabilities are wanted: no file descriptor, no output.
  int error = 0;
  if (::setupterm(report.term.c_str(), -1, &error) != 0) return report;  // ERR: no such entry
  report.terminfoColours = ::tigetnum("colors");
  // RGB is a flag in most entries and a number of bits in some.
  report.terminfoRgb = ::tigetflag("RGB") > 0 || ::tigetflag("Tc") > 0 || ::tigetnum("RGB") > 0;
  ::del_curterm(cur_term);
  return report;
}

}  // namespace astrion
