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
  void SetSynchronizedUpdates(bool supported) {
    synchronizedUpdates_ = supported;
    for (BlinkBytes& kept : blinkBytes_) kept.valid = false;
  }
  // Forgets what the terminal shows, so that the next frame repaints it all.
  void Invalidate();
  // Appends to `out` what brings the terminal to `screen`; `now` (monotonic)
  // chooses the blink phase where the presenter blinks.
  void Frame(const VideoMemory& screen, std::string& out, Microseconds now = {});
  // A frame for a new blink phase of the screen of the last frame, video
  // memory unchanged since: it looks at the blinking cells only. (A frame in
  // full where anything else may have changed.)
  void BlinkFrame(const VideoMemory& screen, std::string& out, Microseconds now);
  // The phase of the blinking cells as the last frame left them.
  bool BlinkingCellsVisible() const { return blinkingCellsVisible_; }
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
    friend bool operator==(const Position&, const Position&) = default;
  };
  // Where the terminal's cursor stands and which colours are in force.
  struct TerminalState {
    Position cursor;
    bool attributeKnown = false;
    std::uint8_t attribute = 0;
    friend bool operator==(const TerminalState&, const TerminalState&) = default;
  };
  // The bytes that brought the blinking cells into one phase, from `before`.
  struct BlinkBytes {
    bool valid = false;
    TerminalState before;
    std::string bytes;
    TerminalState after;
  };

  // The cell as the terminal is to show it: a blinking cell in its hidden
  // phase is a blank where the presenter blinks.
  Cell Shown(const Cell& cell) const;
  // Brings one cell of the terminal to `screen` (`repaint`: whatever it shows).
  void WriteCell(int column, int row, const VideoMemory& screen, std::string& out, bool repaint = false);
  // The cursor back where video memory has it, and the frame's brackets
  // around what was written from `start` on.
  void FinishFrame(const VideoMemory& screen, std::size_t start, std::string& out);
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
  // The revision of video memory the shadow was last brought to, and the
  // indices of its blinking cells then.
  std::uint64_t framedRevision_ = 0;
  std::array<std::uint16_t, VideoMemory::kColumns * VideoMemory::kRows> blinkingCells_{};
  std::size_t blinkingCount_ = 0;
  bool blinkingCellsVisible_ = true;  // the phase the shadow's blinking cells are in
  std::array<BlinkBytes, 2> blinkBytes_;  // by phase: hidden, shown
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
