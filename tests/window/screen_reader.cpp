/*
 * Samples the window's image once per font pixel, turns the samples into palette numbers and looks
 * up each cell's bit pattern in a table built from the font. The constructor does this for the
 * whole screen and stores the cells; the other methods only read them. The cursor can cover two
 * rows of a glyph, so the lookup leaves those out and checks them afterwards to tell cursor from
 * glyph. A cell that cannot be read keeps the background -1.
 */
#include "screen_reader.h"

#include <map>
#include <vector>

#include "platform/cp437.h"
#include "platform/vga/vga_palette.h"

namespace astrion::xtest {

namespace {

// The rows a glyph is told by: all but the cursor's.
constexpr int kKnownRows = vga::kCellHeight - 2;
using RowKey = std::array<std::uint16_t, kKnownRows>;

bool CursorRow(int y) { return y >= vga::kCursorFirstRow && y <= vga::kCursorLastRow; }

// Packs the remaining rows without gaps. The key holds 16 - 2 = 14 rows, so the cursor must span
// exactly two; with a one-row cursor `at` would run past the end.
RowKey KeyOf(const std::array<std::uint16_t, vga::kCellHeight>& rows) {
  RowKey key{};
  int at = 0;
  for (int y = 0; y < vga::kCellHeight; ++y) {
    if (!CursorRow(y)) key[static_cast<std::size_t>(at++)] = rows[static_cast<std::size_t>(y)];
  }
  return key;
}

// The bytes whose glyphs have these rows; the blanks first.
const std::map<RowKey, std::vector<std::uint8_t>>& GlyphsByRows() {
  // Built on the first call and kept for all later ones.
  static const auto table = [] {
    std::map<RowKey, std::vector<std::uint8_t>> byRows;
    for (int pass = 0; pass < 2; ++pass) {
      for (int c = 0; c < 256; ++c) {
        const auto character = static_cast<std::uint8_t>(c);
        // The first pass admits only the space and the second all other bytes, so the space, not
        // 0x00, leads the list of blanks and is what a cursor on an empty cell reports.
        if ((pass == 0) != (character == ' ')) continue;
        std::array<std::uint16_t, vga::kCellHeight> rows{};
        for (int y = 0; y < vga::kCellHeight; ++y) rows[static_cast<std::size_t>(y)] = vga::CellRow(character, y);
        byRows[KeyOf(rows)].push_back(character);
      }
    }
    return byRows;
  }();
  return table;
}

// Only an exact match counts. The parts are packed as 0xRRGGBB: 0xAA, 0x55 and 0 make 0xAA5500.
int ColourNumber(std::uint32_t rgb) {
  for (std::size_t i = 0; i < vga::kPalette.size(); ++i) {
    const vga::Rgb c = vga::kPalette[i];
    if (rgb == (std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue)) return static_cast<int>(i);
  }
  return -1;
}

// Reads one cell from its 9 x 16 colour numbers.
ShownCell ReadCell(const std::array<std::array<int, vga::kCellWidth>, vga::kCellHeight>& colours) {
  ShownCell cell;
  int first = -1;
  int second = -1;
  for (const auto& row : colours) {
    for (int colour : row) {
      // `cell` is still untouched here, so its background of -1 marks it as unreadable.
      if (colour < 0) return cell;
      if (first < 0) first = colour;
      else if (colour != first && second < 0) second = colour;
      else if (colour != first && colour != second) return cell;  // three colours: no glyph
    }
  }
  // One colour reads as a space with no text colour. A full block looks the same and is read that
  // way too.
  if (second < 0) {
    cell.background = first;
    return cell;
  }
  // The ninth column is the background but for the line-drawing bytes.
  for (const auto& [background, text] : {std::pair{colours[0][8], colours[0][8] == first ? second : first},
                                        std::pair{colours[0][8] == first ? second : first, colours[0][8]}}) {
    // With colours 1 and 14 and 1 at the top of the ninth column, the first try takes 1 as the
    // background and the second takes 14.
    std::array<std::uint16_t, vga::kCellHeight> rows{};
    for (int y = 0; y < vga::kCellHeight; ++y) {
      for (int x = 0; x < vga::kCellWidth; ++x) {
        if (colours[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == text) {
          // Bit 8 is the leftmost pixel and bit 0 the ninth, as in `CellRow`, whose rows these are
          // compared with.
          rows[static_cast<std::size_t>(y)] |= static_cast<std::uint16_t>(0x100u >> x);
        }
      }
    }
    const auto found = GlyphsByRows().find(KeyOf(rows));
    if (found == GlyphsByRows().end()) continue;
    // The glyph whose own cursor rows are shown, else the cursor covers them.
    cell.character = found->second.front();
    // Assumed until a candidate's own rows match the ones shown.
    cell.cursor = true;
    for (std::uint8_t candidate : found->second) {
      if (vga::CellRow(candidate, vga::kCursorFirstRow) == rows[vga::kCursorFirstRow] &&
          vga::CellRow(candidate, vga::kCursorLastRow) == rows[vga::kCursorLastRow]) {
        cell.character = candidate;
        cell.cursor = false;
        break;
      }
    }
    // A cursor fills both its rows across all nine columns. Anything else is no cursor, so the
    // colours are tried the other way round.
    if (cell.cursor && (rows[vga::kCursorFirstRow] != 0x1FF || rows[vga::kCursorLastRow] != 0x1FF)) continue;
    cell.text = text;
    cell.background = background;
    return cell;
  }
  // A new cell, because a failed try may have left a character and a cursor in `cell`.
  return ShownCell{};
}

}  // namespace

ShownScreen::ShownScreen(const WindowImage& image) {
  const window::WindowLayout layout = window::LayoutFor(image.width, image.height, false);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      std::array<std::array<int, vga::kCellWidth>, vga::kCellHeight> colours{};
      for (int y = 0; y < vga::kCellHeight; ++y) {
        for (int x = 0; x < vga::kCellWidth; ++x) {
          // Takes the top left pixel of each scaled block. At scale 2 with the picture at x = 240,
          // the second column starts at 240 + 9 * 2 = 258.
          const int px = layout.x + (column * vga::kCellWidth + x) * layout.scale;
          const int py = layout.y + (row * vga::kCellHeight + y) * layout.scale;
          // A window smaller than the picture cuts cells off. At 600 pixels wide, the 67th column
          // spans 594 to 602, so it gets -1 and is unreadable.
          colours[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
              px < image.width && py < image.height ? ColourNumber(image.At(px, py)) : -1;
        }
      }
      cells_[static_cast<std::size_t>(row * kColumns + column)] = ReadCell(colours);
    }
  }
}

std::string ShownScreen::Text(int row, int column, int length) const {
  std::string text;
  // Stops at the right edge: five cells from column 79 give two.
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    // An unreadable cell holds a space and looks blank here; `Readable` tells the difference.
    const char32_t glyph = kCp437Glyphs[At(c, row).character];
    if (glyph < 0x80) {
      text += static_cast<char>(glyph);
    } else if (glyph < 0x800) {
      // Two bytes: ü, U+00FC, becomes C3 BC.
      text += static_cast<char>(0xC0 | (glyph >> 6));
      text += static_cast<char>(0x80 | (glyph & 0x3F));
    } else {
      // Three bytes: █, U+2588, becomes E2 96 88.
      text += static_cast<char>(0xE0 | (glyph >> 12));
      text += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (glyph & 0x3F));
    }
  }
  return text;
}

std::string ShownScreen::Dump() const {
  std::string dump;
  for (int row = 1; row <= kRows; ++row) dump += Text(row) + "\n";
  return dump;
}

bool ShownScreen::Readable() const {
  for (const ShownCell& cell : cells_) {
    if (cell.background < 0) return false;
  }
  return true;
}

// Cells are stored row after row, so index 163 is column 163 % 80 + 1 = 4.
int ShownScreen::CursorColumn() const {
  for (int i = 0; i < kColumns * kRows; ++i) {
    if (cells_[static_cast<std::size_t>(i)].cursor) return i % kColumns + 1;
  }
  return 0;
}

// Scans in the same order as `CursorColumn`, so both speak of the same cell: index 163 is row 163
// / 80 + 1 = 3.
int ShownScreen::CursorRow() const {
  for (int i = 0; i < kColumns * kRows; ++i) {
    if (cells_[static_cast<std::size_t>(i)].cursor) return i / kColumns + 1;
  }
  return 0;
}

}  // namespace astrion::xtest
