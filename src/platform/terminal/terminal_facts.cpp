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

// The terminals known to blink SGR 5 as the VGA does, by their XTVERSION
// answer or by TERM. Everywhere else the presenter blinks: some show SGR 5 as
// nothing, some as a bright background, GNU screen as reverse video.
constexpr std::array<std::string_view, 3> kBlinkingVersions = {"XTerm(", "foot", "VTE"};
constexpr std::array<std::string_view, 1> kBlinkingTerms = {"mlterm"};

bool BlinksWell(const TerminalReport& report) {
  if (InsideMultiplexer(report)) return false;
  for (std::string_view known : kBlinkingVersions) {
    if (StartsWith(report.version, known)) return true;
  }
  for (std::string_view known : kBlinkingTerms) {
    if (StartsWith(report.term, known)) return true;
  }
  // Those that do not answer the version question name themselves in the
  // environment; an answer from another terminal outweighs that.
  return report.version.empty() && (report.vte || report.konsole || report.mlterm);
}

// XTVERSION names of terminals that draw 24-bit colour themselves.
constexpr std::array<std::string_view, 5> kTrueColourVersions = {"kitty", "foot", "WezTerm", "XTerm", "contour"};

}  // namespace

bool InsideMultiplexer(const TerminalReport& report) {
  return report.multiplexer || StartsWith(report.term, "screen") || StartsWith(report.term, "tmux") ||
         StartsWith(report.version, "tmux");
}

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
  facts.presenterBlinks = !BlinksWell(report);
  facts.keepsIntensity = linuxConsole;
  // The console's default palette is the VGA's.
  facts.vgaPalette = report.vgaPaletteSet || linuxConsole;
  return facts;
}

TerminalReport ReportFromEnvironment() {
  TerminalReport report;
  if (const char* term = std::getenv("TERM")) report.term = term;
  if (const char* colorTerm = std::getenv("COLORTERM")) report.colorTerm = colorTerm;
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0;
  };
  report.vte = set("VTE_VERSION");
  report.konsole = set("KONSOLE_VERSION");
  report.mlterm = set("MLTERM");
  report.multiplexer = set("TMUX") || set("STY");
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
