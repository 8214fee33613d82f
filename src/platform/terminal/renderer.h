// Presents video memory on a terminal: from what the terminal shows (its
// shadow, kept here) and what video memory holds, the bytes of one frame.
// Only changed cells are written, with the cheapest cursor moves and colour
// changes, inside a synchronized update; an unchanged screen writes nothing.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/terminal/glyph_encoding.h"
#include "platform/terminal/terminal_facts.h"
#include "platform/video_memory.h"

namespace astrion {

class Renderer {
 public:
  explicit Renderer(TerminalFacts facts = {}) : facts_(facts) {}
  // A terminal that blinks SGR 5, with the VGA's colours as its basic palette.
  explicit Renderer(ColourMode mode) : Renderer(TerminalFacts{mode, false, false, true}) {}

  // The bytes of each glyph; UTF-8 unless set.
  void SetGlyphEncoding(const GlyphEncoding& encoding);

  // The terminal's size in cells; 0 means unknown (taken as large enough).
  // A change repaints everything with the next frame.
  void SetTerminalSize(int columns, int rows);
  // What the size notice says, wrapped to the terminal's width.
  void SetNotice(std::u32string notice) {
    notice_ = std::move(notice);
    noticeShown_ = false;
  }
  // A line for the row below the game's 25, where the terminal has one.
  void SetHint(std::u32string hint) {
    hint_ = std::move(hint);
    shadowValid_ = false;
  }
  // A terminal with synchronized updates shows a frame only once it is
  // complete, so the cursor need not be hidden while it is written.
  void SetSynchronizedUpdates(bool supported) { synchronizedUpdates_ = supported; }
  // Forgets what the terminal shows, so that the next frame repaints it all.
  void Invalidate();
  // Appends to `out` what brings the terminal to `screen`; `now` (monotonic)
  // chooses the blink phase where the presenter blinks.
  void Frame(const VideoMemory& screen, std::string& out, Microseconds now = {});
  // Where the presenter blinks and blinking cells are shown: when their
  // phase flips next, for a frame then. Nothing otherwise.
  std::optional<Microseconds> NextBlinkFlip(Microseconds now) const;
  // A frame at `now` would change the blinking cells.
  bool BlinkDue(Microseconds now) const;
  // A time not after `now` at which blinking cells are shown: for the last
  // frame before the terminal is given back.
  static Microseconds VisiblePhase(Microseconds now);

  enum class End {
    kAfterCursor,       // a fresh line below the cursor, as after a DOS program
    kBelowLastRow,      // a fresh line below the last row written (signal, error)
  };
  // What hands the terminal back: colours reset, a line break, the cursor shown.
  void AppendRestore(const VideoMemory& screen, End end, std::string& out) const;

  bool TooSmall() const;

 private:
  struct Position {
    int column = 0;  // 0: unknown
    int row = 0;
  };

  // The cell as the terminal is to show it: a blinking cell in its hidden
  // phase is a blank where the presenter blinks.
  Cell Shown(const Cell& cell) const;
  void AppendMove(int column, int row, const VideoMemory& screen, std::string& out) const;
  void AppendAttribute(std::uint8_t attribute, std::string& out);
  void AppendColourParameters(std::uint8_t attribute, std::string& out) const;
  // The basic colour (0..7) that shows the normal CGA colour `cga`.
  int AnsiColour(int cga) const;
  void AppendNotice(std::string& out);
  void AppendHint(std::string& out);

  TerminalFacts facts_;
  GlyphEncoding encoding_;
  bool synchronizedUpdates_ = false;
  bool blinkVisible_ = true;  // the phase of the frame being written, or last written
  bool blinkingShown_ = false;
  std::array<Cell, VideoMemory::kColumns * VideoMemory::kRows> shadow_{};
  bool shadowValid_ = false;
  // The video memory and its revision that the shadow was last drawn from,
  // and its blinking cells (indices in reading order): a frame of a blink
  // phase alone visits only those.
  const VideoMemory* shadowOf_ = nullptr;
  std::uint64_t shadowRevision_ = 0;
  std::array<std::uint16_t, VideoMemory::kColumns * VideoMemory::kRows> blinking_{};
  std::size_t blinkingCount_ = 0;
  bool noticeShown_ = false;
  std::u32string notice_;
  std::u32string hint_;
  bool hintShown_ = false;
  int columns_ = 0;
  int rows_ = 0;
  Position cursor_;
  // The colours in force on the terminal; unknown after a reset or at start.
  bool attributeKnown_ = false;
  std::uint8_t attribute_ = 0;
};

}  // namespace astrion
