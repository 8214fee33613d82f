// Presents video memory on a terminal: from what the terminal shows (its
// shadow, kept here) and what video memory holds, the bytes of one frame.
// Only changed cells are written, with the cheapest cursor moves and colour
// changes, inside a synchronized update; an unchanged screen writes nothing.
#pragma once

#include <array>
#include <string>

#include "platform/video_memory.h"

namespace astrion {

enum class ColourMode {
  kAnsi16,      // the 16 ANSI colours, by CGA index
  kTrueColour,  // the VGA palette's exact RGB values
};

// From the value of COLORTERM (null when unset).
ColourMode ColourModeFromColorTerm(const char* colorTerm);

class Renderer {
 public:
  explicit Renderer(ColourMode mode) : mode_(mode) {}

  // The terminal's size in cells; 0 means unknown (taken as large enough).
  // A change repaints everything with the next frame.
  void SetTerminalSize(int columns, int rows);
  // A terminal with synchronized updates shows a frame only once it is
  // complete, so the cursor need not be hidden while it is written.
  void SetSynchronizedUpdates(bool supported) { synchronizedUpdates_ = supported; }
  // Forgets what the terminal shows, so that the next frame repaints it all.
  void Invalidate();
  // Appends to `out` what brings the terminal to `screen`.
  void Frame(const VideoMemory& screen, std::string& out);
  // What hands the terminal back: colours reset, the cursor shown right
  // after the last text.
  static void AppendRestore(const VideoMemory& screen, std::string& out);

  bool TooSmall() const;

 private:
  struct Position {
    int column = 0;  // 0: unknown
    int row = 0;
  };

  void AppendMove(int column, int row, const VideoMemory& screen, std::string& out) const;
  void AppendAttribute(std::uint8_t attribute, std::string& out);
  void AppendColourParameters(std::uint8_t attribute, std::string& out) const;
  void AppendNotice(std::string& out);

  ColourMode mode_;
  bool synchronizedUpdates_ = false;
  std::array<Cell, VideoMemory::kColumns * VideoMemory::kRows> shadow_{};
  bool shadowValid_ = false;
  bool noticeShown_ = false;
  int columns_ = 0;
  int rows_ = 0;
  Position cursor_;
  // The colours in force on the terminal; unknown after a reset or at start.
  bool attributeKnown_ = false;
  std::uint8_t attribute_ = 0;
};

}  // namespace astrion
