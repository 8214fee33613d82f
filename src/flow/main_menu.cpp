// The main menu's items. Until a name is entered the game items are written
// in black on black, and the name item blinks to show where to begin.
#include "flow/main_menu.h"

#include <array>

#include "platform/cp437.h"
#include "platform/text_colours.h"

namespace astrion {

namespace {

enum class ItemColour { kGame, kName, kAlways };

struct MenuItem {
  int column;
  int row;
  ShortString text;
  ItemColour colour;
};

constexpr std::array<MenuItem, 8> kItems = {{
    {27, 17, Cp437("<F1> Solospiel"), ItemColour::kGame},
    {27, 18, Cp437("<F2> Zwei Spieler (seriell)"), ItemColour::kGame},
    {27, 19, Cp437("<F3> Multiplayer (IPX-Netz)"), ItemColour::kGame},
    {27, 20, Cp437("<F4> Namen neu/ändern"), ItemColour::kName},
    {27, 21, Cp437("<F5> Hall of Fame"), ItemColour::kAlways},
    {27, 22, Cp437("<F6> Hilfe"), ItemColour::kAlways},
    {27, 23, Cp437("<F7> Credits"), ItemColour::kAlways},
    // One column further left, so that every item's text begins in column 32.
    {26, 24, Cp437("<ESC> Ende"), ItemColour::kAlways},
}};

constexpr int kNameColumn = 49;
constexpr int kNameRow = 20;

int ColourOf(ItemColour kind, bool nameEntered) {
  switch (kind) {
    case ItemColour::kGame:
      return nameEntered ? colour::kLightGrey : colour::kBlack;
    case ItemColour::kName:
      return nameEntered ? colour::kLightGrey : colour::Blinking(colour::kLightGrey);
    case ItemColour::kAlways:
      break;
  }
  return colour::kLightGrey;
}

}  // namespace

void DrawMainMenu(Run& run) {
  VideoMemory& screen = run.platform.screen;
  screen.SetBackground(colour::kBlack);
  for (const MenuItem& item : kItems) {
    screen.MoveCursor(item.column, item.row);
    screen.SetTextColour(ColourOf(item.colour, run.flow.NameEntered));
    screen.WriteText(item.text);
    if (item.colour == ItemColour::kName) {
      screen.MoveCursor(kNameColumn, kNameRow);
      screen.SetTextColour(colour::kCyan);
      screen.WriteText(Cp437("["));
      screen.WriteText(run.flow.PlayerName);
      screen.WriteText(Cp437("]"));
    }
  }
  screen.SetTextColour(colour::kLightGrey);
}

}  // namespace astrion
