/*
 * Draws and blanks the word picture through one shared row walk, so an erase reaches the same
 * places as a draw given the same column and base row.
 */
#include "screens/logo.h"

namespace astrion {

namespace {

constexpr std::string_view kLogoBlanks = "                                            ";
static_assert(kLogoBlanks.size() == kLogoWidth);

// Column 1 puts odd rows at 1 and even rows at 36 - 1 = 35; at 18 both give 18.
int ColumnOfRow(int pictureRow, int column) {
  return pictureRow % 2 == 1 ? column : 2 * kLogoHomeColumn - column;
}

// Writes `text(k)` at every place of the picture: odd rows, then even rows.
template <typename TextOfRow>
void WriteLogoRows(Run& run, int column, int baseRow, TextOfRow text) {
  VideoMemory& screen = run.platform.screen;
  for (int first : {1, 2}) {
    for (int k = first; k <= static_cast<int>(kLogoRows.size()); k += 2) {
      screen.MoveCursor(ColumnOfRow(k, column), baseRow + k);
      screen.WriteText(text(k));
    }
  }
}

}  // namespace

void DrawLogo(Run& run, int column, int baseRow) {
  WriteLogoRows(run, column, baseRow,
                [](int k) { return kLogoRows[static_cast<std::size_t>(k - 1)]; });
}

void EraseLogo(Run& run, int column, int baseRow) {
  WriteLogoRows(run, column, baseRow, [](int) { return kLogoBlanks; });
}

}  // namespace astrion
