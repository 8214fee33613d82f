// What a terminal can show, decided from what it and its environment say of
// it: terminfo (colours, the RGB/Tc flags), TERM, COLORTERM and the
// terminal's own name and version (its XTVERSION answer).
#pragma once

#include <string>

namespace astrion {

enum class ColourMode {
  kAnsi16,      // the 16 ANSI colours, by CGA index
  k256,         // the nearest entries of the 256-colour palette
  kTrueColour,  // the VGA palette's exact RGB values
};

struct TerminalFacts {
  ColourMode colours = ColourMode::kAnsi16;
  // The terminal shows no blink for SGR 5 (or a bright background instead):
  // the presenter blinks the cells itself.
  bool presenterBlinks = false;
  // A bright colour stays bright after a normal one until SGR 22.
  bool keepsIntensity = false;
};

// What is known of the terminal; empty or negative where nothing is.
struct TerminalReport {
  std::string term;       // TERM
  std::string colorTerm;  // COLORTERM
  std::string version;    // the XTVERSION answer, "kitty(0.26.5)", "tmux 3.3a"
  int terminfoColours = -1;
  bool terminfoRgb = false;  // the RGB or Tc flag
};

TerminalFacts DecideTerminalFacts(const TerminalReport& report);

// TERM and COLORTERM from the environment, and TERM's terminfo entry.
TerminalReport ReportFromEnvironment();

}  // namespace astrion
