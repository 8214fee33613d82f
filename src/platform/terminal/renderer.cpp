#include "platform/terminal/renderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/terminal/glyph_utf8.h"
#include "platform/vga/vga_clock.h"
#include "platform/terminal/terminal_palette.h"
#include "platform/vga/vga_palette.h"

namespace astrion {

namespace {

// Brown where the basic palette's colour 3 is the terminal's yellow: a
// basic colour apart from the yellow cursor and the red texts, on which the
// light grey codes of the active view stay legible.
constexpr int kBrownStandIn = 5;  // magenta


struct Rgb {
  int red, green, blue;
};
constexpr std::array<Rgb, 16> kVgaPalette = [] {
  std::array<Rgb, 16> table{};
  for (std::size_t colour = 0; colour < table.size(); ++colour) {
    const vga::Rgb& rgb = vga::kPalette[colour];
    table[colour] = Rgb{rgb.red, rgb.green, rgb.blue};
  }
  return table;
}();

// The nearest entry of the 256-colour palette's fixed part (the 6 x 6 x 6
// cube and the grey ramp; 0..15 are themed by the terminal) to each VGA colour.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int Square(int value) { return value * value; }
constexpr int Distance(const Rgb& a, int red, int green, int blue) {
  return Square(a.red - red) + Square(a.green - green) + Square(a.blue - blue);
}
constexpr std::array<int, 16> kPalette256OfVga = [] {
  std::array<int, 16> table{};
  for (std::size_t colour = 0; colour < table.size(); ++colour) {
    const Rgb& rgb = kVgaPalette[colour];
    int best = 16;
    int bestDistance = Distance(rgb, 0, 0, 0);
    for (int index = 16; index < 256; ++index) {
      int red = 0, green = 0, blue = 0;
      if (index < 232) {
        red = kCubeLevels[static_cast<std::size_t>((index - 16) / 36)];
        green = kCubeLevels[static_cast<std::size_t>((index - 16) / 6 % 6)];
        blue = kCubeLevels[static_cast<std::size_t>((index - 16) % 6)];
      } else {
        red = green = blue = 8 + 10 * (index - 232);
      }
      const int distance = Distance(rgb, red, green, blue);
      if (distance < bestDistance) {
        best = index;
        bestDistance = distance;
      }
    }
    table[colour] = best;
  }
  return table;
}();
static_assert(kPalette256OfVga[6] == 130, "brown #AA5500 is #AF5F00");

constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetAndClear = "\x1b[0m\x1b[2J";

constexpr std::u32string_view kTooSmallNotice =
    U"Bitte das Terminal auf mindestens 80 \u00D7 25 Zeichen vergr\u00F6\u00DFern.";

// The lines of `text` at most `width` wide (0: one line), broken at blanks,
// or inside a word longer than a line.
std::vector<std::u32string_view> Wrapped(std::u32string_view text, std::size_t width) {
  std::vector<std::u32string_view> lines;
  if (width == 0) width = text.size() + 1;
  while (!text.empty()) {
    while (!text.empty() && text.front() == U' ') text.remove_prefix(1);
    if (text.empty()) break;
    std::size_t take = std::min(width, text.size());
    if (take < text.size()) {
      const std::size_t blank = text.substr(0, take + 1).rfind(U' ');
      if (blank != std::u32string_view::npos && blank > 0) take = blank;
    }
    lines.push_back(text.substr(0, take));
    text.remove_prefix(take);
  }
  return lines;
}

constexpr int kColumns = VideoMemory::kColumns;
constexpr int kRows = VideoMemory::kRows;

void AppendNumber(int value, std::string& out) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out.push_back(digits[--count]);
}

// CSI n X, with n left out when it is 1 (the default of the relative moves).
void AppendRelative(int count, char final, std::string& out) {
  out += "\x1b[";
  if (count != 1) AppendNumber(count, out);
  out.push_back(final);
}

void AppendAbsolute(int column, int row, std::string& out) {
  out += "\x1b[";
  if (row != 1 || column != 1) AppendNumber(row, out);
  if (column != 1) {
    out.push_back(';');
    AppendNumber(column, out);
  }
  out.push_back('H');
}

std::size_t CellIndex(int column, int row) {
  return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
}

// Where the cursor stands for the terminal: on the screen, also when video
// memory's cursor has run past the last column or row.
void ClampedCursor(const VideoMemory& screen, int& column, int& row) {
  column = std::clamp(screen.CursorColumn(), 1, kColumns);
  row = std::clamp(screen.CursorRow(), 1, kRows);
}

}  // namespace

void Renderer::SetGlyphEncoding(const GlyphEncoding& encoding) {
  encoding_ = encoding;
  Invalidate();
}

Cell Renderer::Shown(const Cell& cell) const {
  if (!facts_.presenterBlinks || !cell.Blinking()) return cell;
  const auto attribute = static_cast<std::uint8_t>(cell.attribute & 0x7F);
  return blinkVisible_ ? Cell{cell.character, attribute} : Cell{' ', attribute};
}

namespace {
// The presenter blinks as the VGA does, counted from the monotonic clock's start.
bool BlinkPhaseVisible(Microseconds now) { return vga::PhasesAt(now).blinkingTextShown; }
}  // namespace

// The terminal draws its own cursor: only the blinking cells change here.
std::optional<Microseconds> Renderer::NextBlinkFlip(Microseconds now) const {
  return vga::NextPictureChange(now, {false, facts_.presenterBlinks && blinkingShown_});
}

Microseconds Renderer::VisiblePhase(Microseconds now) { return vga::TextShownAt(now); }

bool Renderer::BlinkDue(Microseconds now) const {
  return facts_.presenterBlinks && blinkingShown_ && BlinkPhaseVisible(now) != blinkVisible_;
}

void Renderer::SetTerminalSize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  Invalidate();
}

void Renderer::Invalidate() {
  shadowValid_ = false;
  noticeShown_ = false;
  cursor_ = {};
  attributeKnown_ = false;
}

bool Renderer::TooSmall() const {
  return (columns_ > 0 && columns_ < kColumns) || (rows_ > 0 && rows_ < kRows);
}

void Renderer::AppendNotice(std::string& out) {
  out += kBeginUpdate;
  out += kResetAndClear;
  const std::u32string_view text = notice_.empty() ? kTooSmallNotice : std::u32string_view(notice_);
  const auto lines = Wrapped(text, columns_ > 0 ? static_cast<std::size_t>(columns_) : 0);
  const std::size_t room = rows_ > 0 ? static_cast<std::size_t>(rows_) : lines.size();
  for (std::size_t line = 0; line < lines.size() && line < room; ++line) {
    AppendAbsolute(1, static_cast<int>(line) + 1, out);
    for (char32_t c : lines[line]) out += encoding_.Encode(c).View();
  }
  out += "\x1b[H";
  out += kEndUpdate;
}

void Renderer::AppendHint(std::string& out) {
  hintShown_ = rows_ > kRows && !hint_.empty();
  if (!hintShown_) return;
  AppendAbsolute(1, kRows + 1, out);
  out += "\x1b[0m";
  const std::size_t room = columns_ > 0 ? static_cast<std::size_t>(columns_) : hint_.size();
  for (char32_t c : std::u32string_view(hint_).substr(0, room)) out += encoding_.Encode(c).View();
  attributeKnown_ = false;
  cursor_ = {};
}

void Renderer::Frame(const VideoMemory& screen, std::string& out, Microseconds now) {
  blinkVisible_ = BlinkPhaseVisible(now);
  if (TooSmall()) {
    if (!noticeShown_) {
      AppendNotice(out);
      noticeShown_ = true;
      shadowValid_ = false;
      cursor_ = {};
      attributeKnown_ = false;
    }
    return;
  }

  const std::size_t start = out.size();
  const bool repaint = !shadowValid_;
  if (repaint) {
    out += kResetAndClear;
    attributeKnown_ = false;
    cursor_ = {};
  }
  blinkingCount_ = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (screen.At(column, row).Blinking()) {
        blinkingCells_[blinkingCount_++] = static_cast<std::uint16_t>(CellIndex(column, row));
      }
      WriteCell(column, row, screen, out, repaint);
    }
  }
  blinkingShown_ = blinkingCount_ > 0;
  if (repaint) AppendHint(out);
  shadowValid_ = true;
  framedRevision_ = screen.Revision();
  blinkingCellsVisible_ = blinkVisible_;
  for (BlinkBytes& kept : blinkBytes_) kept.valid = false;
  FinishFrame(screen, start, out);
}

void Renderer::BlinkFrame(const VideoMemory& screen, std::string& out, Microseconds now) {
  if (!shadowValid_ || TooSmall() || screen.Revision() != framedRevision_) {
    Frame(screen, out, now);
    return;
  }
  blinkVisible_ = BlinkPhaseVisible(now);
  if (blinkVisible_ == blinkingCellsVisible_) return;
  blinkingCellsVisible_ = blinkVisible_;
  // Each flip of an unchanged screen from the same terminal state writes the
  // same bytes: the first of each phase is kept for the flips after it.
  BlinkBytes& kept = blinkBytes_[blinkVisible_ ? 1 : 0];
  const TerminalState before{cursor_, attributeKnown_, attribute_};
  if (kept.valid && kept.before == before) {
    out += kept.bytes;
    for (std::size_t i = 0; i < blinkingCount_; ++i) {
      const std::size_t index = blinkingCells_[i];
      shadow_[index] = Shown(screen.At(static_cast<int>(index % kColumns) + 1, static_cast<int>(index / kColumns) + 1));
    }
    cursor_ = kept.after.cursor;
    attributeKnown_ = kept.after.attributeKnown;
    attribute_ = kept.after.attribute;
    return;
  }
  const std::size_t start = out.size();
  for (std::size_t i = 0; i < blinkingCount_; ++i) {
    const std::size_t index = blinkingCells_[i];
    WriteCell(static_cast<int>(index % kColumns) + 1, static_cast<int>(index / kColumns) + 1, screen, out);
  }
  FinishFrame(screen, start, out);
  kept.valid = true;
  kept.before = before;
  kept.bytes.assign(out, start);
  kept.after = TerminalState{cursor_, attributeKnown_, attribute_};
}

void Renderer::WriteCell(int column, int row, const VideoMemory& screen, std::string& out, bool repaint) {
  const Cell cell = Shown(screen.At(column, row));
  Cell& shown = shadow_[CellIndex(column, row)];
  if (!repaint && shown == cell) return;
  if (cursor_.column != column || cursor_.row != row) AppendMove(column, row, screen, out);
  if (!attributeKnown_ || attribute_ != cell.attribute) AppendAttribute(cell.attribute, out);
  out += encoding_.Glyph(cell.character).View();
  shown = cell;
  // Past the last column the terminal either waits to wrap or stands
  // beyond the game's area: only an absolute move is safe from there.
  cursor_ = column < kColumns ? Position{column + 1, row} : Position{};
}

void Renderer::FinishFrame(const VideoMemory& screen, std::size_t start, std::string& out) {
  int cursorColumn = 0;
  int cursorRow = 0;
  ClampedCursor(screen, cursorColumn, cursorRow);
  const bool wroteCells = out.size() != start;
  // Hidden while the cells change, so that it never flickers across them.
  const bool hideCursor = wroteCells && !synchronizedUpdates_;
  if (wroteCells) out.insert(start, std::string(kBeginUpdate) + std::string(hideCursor ? kHideCursor : ""));
  if (cursor_.column != cursorColumn || cursor_.row != cursorRow) {
    AppendMove(cursorColumn, cursorRow, screen, out);
    cursor_ = {cursorColumn, cursorRow};
  }
  if (hideCursor) out += kShowCursor;
  if (wroteCells) out += kEndUpdate;
}

void Renderer::AppendMove(int column, int row, const VideoMemory& screen, std::string& out) const {
  std::string best;
  AppendAbsolute(column, row, best);
  if (cursor_.column == 0) {
    out += best;
    return;
  }
  const auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };

  // Vertical part: line feeds (the terminal's output is raw, so a line feed
  // keeps the column) or a relative move.
  std::string vertical;
  if (row > cursor_.row) {
    const int down = row - cursor_.row;
    if (down <= 3) {
      vertical.append(static_cast<std::size_t>(down), '\n');
    } else {
      AppendRelative(down, 'B', vertical);
    }
  } else if (row < cursor_.row) {
    AppendRelative(cursor_.row - row, 'A', vertical);
  }

  // Horizontal part, from the current column.
  const int from = cursor_.column;
  if (column == from) {
    consider(vertical);
  } else {
    std::string carriage = vertical + "\r";
    if (column > 1) AppendRelative(column - 1, 'C', carriage);
    consider(carriage);
    std::string relative = vertical;
    AppendRelative(column > from ? column - from : from - column, column > from ? 'C' : 'D', relative);
    consider(relative);
    // Writing the unchanged cells again costs nothing in colours when they
    // are all in the colours in force.
    if (row == cursor_.row && column > from && attributeKnown_) {
      std::string again;
      bool sameColours = true;
      for (int c = from; c < column && sameColours; ++c) {
        const Cell cell = Shown(screen.At(c, row));
        sameColours = cell.attribute == attribute_ && shadow_[CellIndex(c, row)] == cell;
        again += encoding_.Glyph(cell.character).View();
      }
      if (sameColours) consider(again);
    }
  }
  out += best;
}

int Renderer::AnsiColour(int cga) const {
  if (cga == 6 && !facts_.vgaPalette) return kBrownStandIn;
  return kAnsiOfCga[static_cast<std::size_t>(cga & 7)];
}

void Renderer::AppendColourParameters(std::uint8_t attribute, std::string& out) const {
  const int text = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool textChanged = !attributeKnown_ || (attribute_ & 0x0F) != text;
  const bool backgroundChanged = !attributeKnown_ || ((attribute_ >> 4) & 0x07) != background;
  const bool blink = (attribute & 0x80) != 0;
  const bool blinkChanged = attributeKnown_ ? ((attribute_ & 0x80) != 0) != blink : blink;

  bool first = true;
  const auto separate = [&out, &first] {
    if (!first) out.push_back(';');
    first = false;
  };
  const auto appendRgb = [&out](const Rgb& rgb) {
    AppendNumber(rgb.red, out);
    out.push_back(';');
    AppendNumber(rgb.green, out);
    out.push_back(';');
    AppendNumber(rgb.blue, out);
  };
  if (textChanged) {
    separate();
    if (facts_.colours == ColourMode::kTrueColour) {
      out += "38;2;";
      appendRgb(kVgaPalette[static_cast<std::size_t>(text)]);
    } else if (facts_.colours == ColourMode::k256) {
      out += "38;5;";
      AppendNumber(kPalette256OfVga[static_cast<std::size_t>(text)], out);
    } else {
      // A terminal that keeps the intensity a bright colour switched on
      // shows the normal colours bright until it is switched off.
      const bool wasBright = !attributeKnown_ || (attribute_ & 0x08) != 0;
      if (facts_.keepsIntensity && text < 8 && wasBright) out += "22;";
      AppendNumber(text < 8 ? 30 + AnsiColour(text) : 90 + kAnsiOfCga[static_cast<std::size_t>(text & 7)], out);
    }
  }
  if (backgroundChanged) {
    separate();
    if (facts_.colours == ColourMode::kTrueColour) {
      out += "48;2;";
      appendRgb(kVgaPalette[static_cast<std::size_t>(background)]);
    } else if (facts_.colours == ColourMode::k256) {
      out += "48;5;";
      AppendNumber(kPalette256OfVga[static_cast<std::size_t>(background)], out);
    } else {
      AppendNumber(40 + AnsiColour(background), out);
    }
  }
  if (blinkChanged) {
    separate();
    out += blink ? "5" : "25";
  }
}

void Renderer::AppendAttribute(std::uint8_t attribute, std::string& out) {
  out += "\x1b[";
  AppendColourParameters(attribute, out);
  out.push_back('m');
  attribute_ = attribute;
  attributeKnown_ = true;
}

void Renderer::AppendRestore(const VideoMemory& screen, End end, std::string& out) const {
  out += kEndUpdate;
  out += "\x1b[0m";
  // The hint is no part of the game's last screen, and the prompt may follow there.
  if (hintShown_) {
    AppendAbsolute(1, kRows + 1, out);
    out += "\x1b[2K";
  }
  int column = 0;
  int row = 0;
  ClampedCursor(screen, column, row);
  if (end == End::kBelowLastRow) {
    // The lowest row that shows anything: text, or a background colour.
    column = 1;
    row = 1;
    if (shadowValid_) {
      for (int r = kRows; r > 1 && row == 1; --r) {
        for (int c = 1; c <= kColumns; ++c) {
          // Video memory, not the shadow: a blinking text counts in either phase.
          const Cell cell = screen.At(c, r);
          const bool blank = cell.character == ' ' || cell.character == 0 || cell.character == 0xFF;
          if (!blank || cell.Background() != 0) {
            row = r;
            break;
          }
        }
      }
    }
  }
  AppendAbsolute(column, row, out);
  out += "\r\n";
  out += kShowCursor;
}

}  // namespace astrion
