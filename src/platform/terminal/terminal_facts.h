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
  // The terminal is not known to blink SGR 5 well (it may show nothing, a
  // bright background, or reverse video, as GNU screen does where the outer
  // terminal cannot blink): the presenter blinks the cells itself.
  bool presenterBlinks = true;
  // A bright colour stays bright after a normal one until SGR 22.
  bool keepsIntensity = false;
  // With the 16 basic colours: their entries are the VGA's (set for the
  // session, or the Linux console's own). Otherwise colour 3 may be any
  // yellow, and brown takes a basic colour that stays apart from yellow.
  bool vgaPalette = false;
};

// What is known of the terminal; empty or negative where nothing is.
struct TerminalReport {
  std::string term;       // TERM
  std::string colorTerm;  // COLORTERM
  std::string version;    // the XTVERSION answer, "kitty(0.26.5)", "tmux 3.3a"
  int terminfoColours = -1;
  bool terminfoRgb = false;  // the RGB or Tc flag
  bool vte = false;          // VTE_VERSION is set
  bool konsole = false;      // KONSOLE_VERSION is set
  bool mlterm = false;       // MLTERM is set
  bool multiplexer = false;  // TMUX or STY is set: inside tmux or GNU screen
  bool vgaPaletteSet = false;  // the session set the 16 entries to the VGA's
};

// Inside tmux or GNU screen, by TERM, the environment or the version answer.
bool InsideMultiplexer(const TerminalReport& report);

TerminalFacts DecideTerminalFacts(const TerminalReport& report);

// TERM and COLORTERM from the environment, and TERM's terminfo entry.
TerminalReport ReportFromEnvironment();

}  // namespace astrion
