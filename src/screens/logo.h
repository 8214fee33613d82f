// The title word picture: ASTRION in large letters, drawn as two interleaved
// row groups that slide together during the title animation.
#pragma once

#include <array>
#include <string_view>

#include "run/run.h"

namespace astrion {

inline constexpr int kLogoWidth = 44;
// Where both row groups meet and the picture reads whole.
inline constexpr int kLogoHomeColumn = 18;

inline constexpr std::array<std::string_view, 9> kLogoRows = {{
    "  *     ****  *****  ****  ***  ***   *   *",
    " * *   *        *    *   *  *  *   *  **  *",
    "*   *  *        *    *   *  *  *   *  **  *",
    "*   *  *        *    *   *  *  *   *  * * *",
    "*****   ***     *    ****   *  *   *  * * *",
    "*   *      *    *    * *    *  *   *  *  **",
    "*   *      *    *    *  *   *  *   *  *  **",
    "*   *      *    *    *   *  *  *   *  *   *",
    "*   *  ****     *    *   * ***  ***   *   *",
}};

// Picture row k goes to screen row baseRow + k; the odd rows start at
// `column`, the even rows mirrored at 36 - `column`. Odd rows are written first.
void DrawLogo(Run& run, int column, int baseRow);
// Blanks 44 cells at each place DrawLogo writes to, in the colours in force.
void EraseLogo(Run& run, int column, int baseRow);

}  // namespace astrion
