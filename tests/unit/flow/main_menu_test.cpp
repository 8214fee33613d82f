#include "flow/main_menu.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/virtual_platform.h"

namespace astrion {
namespace {

class MainMenuTest : public ::testing::Test {
 protected:
  // The colour of every cell of a text, or -1 when they differ.
  int ColourOfText(int column, int row, int length) const {
    const int colour = vm.screen.At(column, row).attribute;
    for (int c = column; c < column + length; ++c) {
      if (vm.screen.At(c, row).attribute != colour) return -1;
    }
    return colour;
  }

  testing::VirtualMachine vm;
  astrion::Run run{vm.platform};
};

struct ItemCase {
  int column;
  int row;
  const char* text;
  int attributeWithoutName;  // text colour + 128 blink, on black
  int attributeWithName;
};

// Written in black on black until a name is entered.
constexpr ItemCase kItemCases[] = {
    {27, 17, "<F1> Solospiel", 0x00, 0x07},
    {27, 18, "<F2> Zwei Spieler (seriell)", 0x00, 0x07},
    {27, 19, "<F3> Multiplayer (IPX-Netz)", 0x00, 0x07},
    {27, 20, "<F4> Namen neu/\x84ndern", 0x87, 0x07},
    {27, 21, "<F5> Hall of Fame", 0x07, 0x07},
    {27, 22, "<F6> Hilfe", 0x07, 0x07},
    {27, 23, "<F7> Credits", 0x07, 0x07},
    {26, 24, "<ESC> Ende", 0x07, 0x07},
};

TEST_F(MainMenuTest, BeforeANameTheGameItemsAreInvisibleAndTheNameItemBlinks) {
  // The title leaves a red background in force; the menu must not take it over.
  vm.screen.SetBackground(4);
  DrawMainMenu(run);
  for (const ItemCase& item : kItemCases) {
    const std::string text = item.text;
    const int length = static_cast<int>(text.size());
    SCOPED_TRACE(text);
    EXPECT_EQ(vm.Text(item.column, item.row, length), text);
    EXPECT_EQ(ColourOfText(item.column, item.row, length), item.attributeWithoutName);
  }
  EXPECT_EQ(vm.Text(49, 20, 3), "[] ");
  EXPECT_EQ(ColourOfText(49, 20, 2), 0x03);
  EXPECT_EQ(vm.screen.Attribute(), 0x07) << "light grey on black stays in force";
}

TEST_F(MainMenuTest, AfterANameEveryItemIsLightGreyAndTheNameCyanInBrackets) {
  run.flow.NameEntered = true;
  run.flow.PlayerName = Cp437("Zehn Zeich");
  DrawMainMenu(run);
  for (const ItemCase& item : kItemCases) {
    const int length = static_cast<int>(std::string_view(item.text).size());
    SCOPED_TRACE(item.text);
    EXPECT_EQ(ColourOfText(item.column, item.row, length), item.attributeWithName);
  }
  EXPECT_EQ(vm.Text(49, 20, 13), "[Zehn Zeich] ");
  EXPECT_EQ(vm.screen.At(60, 20).character, ']');
  EXPECT_EQ(ColourOfText(49, 20, 12), 0x03);
}

TEST_F(MainMenuTest, DrawnAgainItOverwritesTheOldItemsInPlace) {
  run.flow.NameEntered = true;
  run.flow.PlayerName = Cp437("Anna");
  DrawMainMenu(run);
  VideoMemory first = vm.screen;
  // A later pass after the player changed nothing gives the very same cells.
  vm.screen.SetTextColour(12);
  DrawMainMenu(run);
  for (int row = 17; row <= 24; ++row) {
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
      ASSERT_EQ(vm.screen.At(column, row), first.At(column, row)) << column << "," << row;
    }
  }
}

}  // namespace
}  // namespace astrion
