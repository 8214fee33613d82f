/*
 * Checks the text screen's memory and the conversion to code page 437 on plain VideoMemory
 * objects, without a display. Columns and rows count from 1, up to 80 by 25. The screen tests set
 * colours or the cursor, write or clear, and read the cells back through At.
 */
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/video_memory.h"

namespace astrion {
namespace {

TEST(VideoMemory, ClearScreenUsesTheBackgroundInForce) {
  VideoMemory screen;
  screen.SetBackground(4);
  screen.ClearScreen();
  EXPECT_EQ(screen.At(1, 1).Background(), 4);
  EXPECT_EQ(screen.At(80, 25).Background(), 4);
  screen.SetBackground(0);
  screen.ClearScreen();
  EXPECT_EQ(screen.At(40, 12).Background(), 0);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 1);
}

TEST(VideoMemory, EightyCharactersFillARowAndTheNextWriteStartsBelow) {
  VideoMemory screen;
  screen.MoveCursor(1, 3);
  screen.WriteText(std::string(80, 'x'));
  screen.WriteChar('y');
  EXPECT_EQ(screen.At(80, 3).character, 'x');
  EXPECT_EQ(screen.At(1, 4).character, 'y');
}

TEST(VideoMemory, BlinkAppliesOnlyWhileInForce) {
  VideoMemory screen;
  screen.MoveCursor(1, 1);
  // 135 is 128 + 7: the 128 turns blinking on and the rest is the colour, so TextColour still
  // reads 7.
  screen.SetTextColour(135);
  screen.WriteChar('a');
  screen.SetTextColour(7);
  screen.WriteChar('b');
  EXPECT_TRUE(screen.At(1, 1).Blinking());
  EXPECT_EQ(screen.At(1, 1).TextColour(), 7);
  EXPECT_FALSE(screen.At(2, 1).Blinking());
}

TEST(VideoMemory, WritesOffTheScreenAreClipped) {
  VideoMemory screen;
  // Row 26 and column 0 lie just off the screen. Such writes are dropped, not moved to the nearest
  // cell, so the cells beside them stay blank.
  screen.MoveCursor(1, 26);
  screen.WriteText("lost");
  screen.MoveCursor(0, 5);
  screen.WriteChar('z');
  EXPECT_EQ(screen.At(1, 5).character, ' ');
  EXPECT_EQ(screen.At(1, 25).character, ' ');
}

TEST(VideoMemory, NumbersAreDecimalWithoutPadding) {
  struct Case {
    std::int32_t value;
    std::string_view text;
  };
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates first would
  // overflow.
  for (const Case& c : {Case{0, "0"}, Case{-7, "-7"}, Case{1234, "1234"},
                        Case{INT32_MIN, "-2147483648"}}) {
    VideoMemory screen;
    screen.MoveCursor(1, 1);
    screen.WriteNumber(c.value);
    std::string shown;
    for (int column = 1; column <= static_cast<int>(c.text.size()); ++column) {
      shown.push_back(static_cast<char>(screen.At(column, 1).character));
    }
    EXPECT_EQ(shown, c.text);
    EXPECT_EQ(screen.CursorColumn(), 1 + static_cast<int>(c.text.size()));
  }
}

TEST(Cp437, SourceLiteralsBecomeCodePageBytes) {
  constexpr ShortString text = Cp437("Züge: ß ⌡\x0F");
  EXPECT_EQ(text.View(), std::string_view("Z\x81ge: \xE1 \xF5\x0F"));
  // Code page 437 has no euro sign. A line feed gets no byte either, while the 0x0F in the literal
  // above passes through unchanged.
  EXPECT_EQ(Cp437FromUnicode(U'€'), std::nullopt);
  EXPECT_EQ(Cp437FromUnicode(U'\n'), std::nullopt);
  EXPECT_EQ(kCp437Glyphs[1], U'\u263A');
  EXPECT_EQ(kCp437Glyphs[15], U'\u263C');
  EXPECT_EQ(kCp437Glyphs[25], U'\u2193');
  EXPECT_EQ(kCp437Glyphs[245], U'\u2321');
}

}  // namespace
}  // namespace astrion
