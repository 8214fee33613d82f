// The game screen: three plane views through the cursor cell, the status
// block and the key legend, painted in place over the previous picture.
#include <array>

#include "cube/cube.h"
#include "platform/cp437.h"
#include "platform/text_colours.h"

namespace astrion {

namespace {

// The grid's rows run down from here, between the titles on row 3 and the column labels on row 15.
constexpr int kGridTopRow = 5;
// Code page 437 shows this code as an arrow pointing down; it stands under the row label as the
// counterpart of "-->" in the column label.
constexpr std::uint8_t kDownArrow = 25;

struct ViewLayout {
  ShortString title;
  int originColumn;  // the screen column of view column 0; rows start at 5
  ShortString columnLabel;
  int columnLabelColumn;
  std::uint8_t rowLabel;
  int rowLabelColumn;
};

// The index is the view number that CellInView, CursorInView, PlaneOfView and ViewPlane go by, so
// the order here must match their cases. Ten cells with nine gaps take 19 columns: the first view
// covers columns 3 to 21, and its row label follows in 22.
constexpr std::array<ViewLayout, 3> kViews = {{
    {Cp437("x,y-Ebene bei z = "), 3, Cp437("--> x-Achse"), 11, 'y', 22},
    {Cp437("x,z-Ebene bei y = "), 30, Cp437("--> x-Achse"), 38, 'z', 49},
    {Cp437("z,y-Ebene bei x = "), 57, Cp437("--> z-Achse"), 65, 'y', 76},
}};

// The cell of the cube shown at view column c and row r of a view.
int CellInView(int view, const CursorPosition& cursor, int c, int r) {
  // Each view holds one cursor coordinate fixed and lets c and r run over the other two. The last
  // view has z across and y down: with the cursor at (4, 7, 2), c = 2 and r = 7 give the cursor's
  // own cell.
  switch (view) {
    case 0:
      return CellIndex(c, r, cursor.z);
    case 1:
      return CellIndex(c, cursor.y, r);
    default:
      return CellIndex(cursor.x, r, c);
  }
}

// Where the cursor stands in a view: its view column and row.
std::array<int, 2> CursorInView(int view, const CursorPosition& cursor) {
  // The inverse of CellInView for the cursor cell, so the cases of both must change together. The
  // cursor (4, 7, 2) stands at (4, 7), (4, 2) and (2, 7) in the three views.
  switch (view) {
    case 0:
      return {cursor.x, cursor.y};
    case 1:
      return {cursor.x, cursor.z};
    default:
      return {cursor.z, cursor.y};
  }
}

int PlaneOfView(int view, const CursorPosition& cursor) {
  return view == 0 ? cursor.z : view == 1 ? cursor.y : cursor.x;
}

void WriteAt(VideoMemory& screen, int column, int row, const ShortString& text) {
  screen.MoveCursor(column, row);
  screen.WriteText(text);
}

void Blank(VideoMemory& screen, int column, int row, int count) {
  screen.MoveCursor(column, row);
  for (int i = 0; i < count; ++i) screen.WriteChar(' ');
}

std::uint8_t Shown(const CubeState& cube, int cell) {
  // An index outside the cube is shown as unprobed instead of being read from the grid.
  return cell >= 0 && cell < kCellCount ? cube.SectorGrid[static_cast<std::size_t>(cell)] : CellUnprobed;
}

// Sets no colours for the title and the grid: it relies on light grey on black being in force, and
// leaves it so for the next view.
void DrawView(Run& run, int view) {
  VideoMemory& screen = run.platform.screen;
  const CubeState& cube = run.cube;
  const ViewLayout& layout = kViews[static_cast<std::size_t>(view)];

  WriteAt(screen, layout.originColumn, 3, layout.title);
  screen.WriteNumber(PlaneOfView(view, cube.Cursor));

  const bool active = cube.ViewPlane == view;
  if (active) screen.SetBackground(colour::kBrown);
  for (int r = 0; r < kCubeEdge; ++r) {
    screen.MoveCursor(layout.originColumn, kGridTopRow + r);
    for (int c = 0; c < kCubeEdge; ++c) {
      screen.WriteChar(Shown(cube, CellInView(view, cube.Cursor, c, r)));
      // The gaps take the active view's brown too; none follows the last cell, so the strip ends
      // there.
      if (c < kCubeEdge - 1) screen.WriteChar(' ');
    }
  }
  if (active) screen.SetBackground(colour::kBlack);

  const auto [cursorColumn, cursorRow] = CursorInView(view, cube.Cursor);
  screen.SetTextColour(colour::kYellow);
  screen.SetBackground(colour::kBlue);
  // Cells are two screen columns apart: view column 4 of the first view is at 3 + 2 * 4 = 11. This
  // writes the cursor cell a second time, over the plain one from the loop.
  screen.MoveCursor(layout.originColumn + 2 * cursorColumn, kGridTopRow + cursorRow);
  screen.WriteChar(Shown(cube, CellInView(view, cube.Cursor, cursorColumn, cursorRow)));

  screen.SetTextColour(colour::kLightGrey);
  screen.SetBackground(colour::kBlack);
  WriteAt(screen, layout.columnLabelColumn, 15, layout.columnLabel);
  screen.MoveCursor(layout.rowLabelColumn, 9);
  screen.WriteChar(layout.rowLabel);
  screen.MoveCursor(layout.rowLabelColumn, 10);
  screen.WriteChar(kDownArrow);
}

void DrawLegend(VideoMemory& screen) {
  WriteAt(screen, 1, 25, Cp437("<ALT>: Marker \x0F"));
  WriteAt(screen, 19, 25, Cp437("<CTRL>: Suche"));
  WriteAt(screen, 35, 25, Cp437("<PgUp/PgDn>: 3.Achse"));
  // Ends in column 79, one short of the full width, so the cursor stays on this row.
  WriteAt(screen, 58, 25, Cp437("<SPACE>: Ebenenwechsel"));
}

void DrawOwnStatus(Run& run) {
  VideoMemory& screen = run.platform.screen;
  const CursorPosition& cursor = run.cube.Cursor;
  // Nothing is wiped behind the coordinates: while each has one digit, the line keeps its length.
  WriteAt(screen, 1, 17, Cp437("Suchkoordinaten (x:y:z): "));
  screen.WriteNumber(cursor.x);
  screen.WriteChar(':');
  screen.WriteNumber(cursor.y);
  screen.WriteChar(':');
  screen.WriteNumber(cursor.z);
  WriteAt(screen, 40, 17, Cp437("gemachte Suchzüge: "));
  screen.WriteNumber(run.counters.MyMoves);
  WriteAt(screen, 1, 18, Cp437("gefundene Raumschiffe: "));
  screen.WriteNumber(run.counters.MyShipsFound);
  // The percentage can shrink (a marker removed): wipe the old digits first.
  Blank(screen, 62, 18, 5);
  // The text is 22 characters long, so the number starts in column 62, where the wiped cells
  // begin.
  WriteAt(screen, 40, 18, Cp437("Fortschrittsanzeiger: "));
  screen.WriteNumber(run.counters.MyProgress);
  screen.WriteChar('%');
}

void DrawPeerStatus(Run& run) {
  VideoMemory& screen = run.platform.screen;
  const ShortString& peer = run.flow.PeerName;
  const int length = static_cast<int>(peer.Length());
  const GameCounters& counters = run.counters;

  WriteAt(screen, 40, 20, peer);
  screen.WriteText(Cp437(" (Suchzüge): "));
  // The number's column is 40 plus the name plus the 13 characters of the text: 57 for a name of
  // four. Blank leaves the cursor behind the wiped cells, so it must be set back before the number
  // is written. The two lines below work alike, with texts of 16 characters.
  Blank(screen, 53 + length, 20, 7);
  screen.MoveCursor(53 + length, 20);
  screen.WriteNumber(counters.PeerMoves);

  WriteAt(screen, 40, 21, peer);
  screen.WriteText(Cp437(" (Fortschritt): "));
  Blank(screen, 56 + length, 21, 5);
  screen.MoveCursor(56 + length, 21);
  screen.WriteNumber(counters.PeerProgress);
  screen.WriteChar('%');

  WriteAt(screen, 1, 20, peer);
  screen.WriteText(Cp437(" (Raumschiffe): "));
  Blank(screen, 17 + length, 20, 5);
  screen.MoveCursor(17 + length, 20);
  screen.WriteNumber(counters.PeerShipsFound);

  if (run.flow.MyTurn) {
    // As wide as the longest other text, which it covers.
    WriteAt(screen, 1, 22, Cp437("Du bist dran!         "));
  } else {
    // Needs no wiping: with a name of just one character the text has 13 characters, as many as
    // "Du bist dran!".
    WriteAt(screen, 1, 22, peer);
    screen.WriteText(Cp437(" ist am Zug!"));
  }
}

}  // namespace

// Does not clear the screen, so each part must cover or wipe its own old text. The colours are set
// first because DrawView and the status lines build on them.
void DrawSectorScreens(Run& run) {
  VideoMemory& screen = run.platform.screen;
  screen.SetTextColour(colour::kLightGrey);
  screen.SetBackground(colour::kBlack);
  for (int view = 0; view < 3; ++view) DrawView(run, view);
  DrawLegend(screen);
  DrawOwnStatus(run);
  if (run.flow.LinkMode) DrawPeerStatus(run);
}

}  // namespace astrion
