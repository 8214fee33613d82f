// The text screen as the PC's video memory: 80 x 25 cells of a CP437 byte and
// an attribute, a cursor and the colours in force. Game code writes here; a
// front end presents it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace astrion {

// The PC's attribute byte: bits 0-3 text colour, bits 4-6 background, bit 7 blink.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;

  constexpr int TextColour() const { return attribute & 0x0F; }
  constexpr int Background() const { return (attribute >> 4) & 0x07; }
  constexpr bool Blinking() const { return (attribute & 0x80) != 0; }
  friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

class VideoMemory {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // All cells become blanks in the colours in force; the cursor goes to 1,1.
  void ClearScreen();
  // 1-based; a position off the screen makes the following writes clip.
  void MoveCursor(int column, int row);
  // 0..15, plus 128 for the same colour blinking.
  void SetTextColour(int colour);
  void SetBackground(int colour);
  void WriteText(const ShortString& text);
  void WriteText(std::string_view cp437Bytes);
  void WriteChar(std::uint8_t character);
  // Decimal, "-" before a negative value, no padding.
  void WriteNumber(std::int32_t value);
  void EndLine();

  // 1-based; a position off the screen reads as a blank.
  Cell At(int column, int row) const;
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  std::uint8_t Attribute() const { return attribute_; }
  // Counts every change of the cells or of the cursor, so a presenter can tell
  // cheaply whether there is anything new to show.
  std::uint64_t Revision() const { return revision_; }

 private:
  std::array<Cell, kColumns * kRows> cells_{};
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  std::uint8_t attribute_ = 0x07;
  std::uint64_t revision_ = 0;
};

}  // namespace astrion
