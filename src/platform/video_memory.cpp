/*
 * Writes go into one row-major array of cells, each taking the colours in force at that moment,
 * and move a cursor that may stand off the screen. Text and numbers pass through WriteChar, where
 * clipping and wrapping happen. Nothing scrolls: what is written below the last row is dropped
 * until the cursor is moved back.
 */
#include "platform/video_memory.h"

namespace astrion {

void VideoMemory::ClearScreen() {
  for (Cell& cell : cells_) cell = Cell{' ', attribute_};
  cursorColumn_ = 1;
  cursorRow_ = 1;
  ++revision_;
}

void VideoMemory::MoveCursor(int column, int row) {
  cursorColumn_ = column;
  cursorRow_ = row;
  ++revision_;
}

void VideoMemory::SetTextColour(int colour) {
  // The mask 0x8F takes the blink bit along with the colour: 132 on attribute 0x07 gives 0x84, and
  // a later plain colour ends the blinking.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x8F));
}

void VideoMemory::SetBackground(int colour) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void VideoMemory::WriteChar(std::uint8_t character) {
  if (cursorColumn_ >= 1 && cursorColumn_ <= kColumns && cursorRow_ >= 1 && cursorRow_ <= kRows) {
    cells_[static_cast<std::size_t>((cursorRow_ - 1) * kColumns + (cursorColumn_ - 1))] =
        Cell{character, attribute_};
  }
  ++cursorColumn_;
  // After column 80 of row 25 the cursor goes to 1,26; further characters there are clipped and
  // only the column advances.
  if (cursorColumn_ > kColumns && cursorRow_ >= 1 && cursorRow_ <= kRows) {
    cursorColumn_ = 1;
    ++cursorRow_;
  }
  ++revision_;
}

void VideoMemory::WriteText(const ShortString& text) { WriteText(text.View()); }

void VideoMemory::WriteText(std::string_view cp437Bytes) {
  for (char c : cp437Bytes) WriteChar(static_cast<std::uint8_t>(c));
}

void VideoMemory::WriteNumber(std::int32_t value) {
  char digits[12];
  int count = 0;
  // Widened so that the most negative value has a magnitude too.
  std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  // Runs at least once, so 0 still yields a digit. Digits come out lowest first and are written
  // from the back.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) WriteChar('-');
  while (count > 0) WriteChar(static_cast<std::uint8_t>(digits[--count]));
}

void VideoMemory::EndLine() {
  cursorColumn_ = 1;
  ++cursorRow_;
  ++revision_;
}

Cell VideoMemory::At(int column, int row) const {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return Cell{};
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

}  // namespace astrion
