// The large-letter banners at the end of a game: SIEG! and VERLOREN!.
#pragma once

#include <array>
#include <string_view>

namespace astrion {

// ShowBanner writes the rows one below the other from firstRow on a cleared screen, so a row may
// be shorter than the others.
struct Banner {
  int column;
  int firstRow;
  std::array<std::string_view, 7> rows;
};

// The 25 characters of the widest rows take columns 27 to 51, on screen rows 9 to 15.
inline constexpr Banner kVictoryBanner = {27, 9, {{
    "*****  *  *****  *****  *",
    "*         *      *      *",
    "*      *  *      *      *",
    "*****  *  ***    *  **  *",
    "    *  *  *      *   *  *",
    "    *  *  *      *   *",
    "*****  *  *****  *****  *",
}}};

// The widest rows have 57 characters and end in column 67.
inline constexpr Banner kDefeatBanner = {11, 9, {{
    "*   *  *****  ****   *       ***   ****   *****  *   *  *",
    "*   *  *      *   *  *      *   *  *   *  *      **  *  *",
    "*   *  *      *   *  *      *   *  *   *  *      **  *  *",
    "*   *  ***    ****   *      *   *  ****   ***    * * *  *",
    " * *   *      * *    *      *   *  * *    *      *  **  *",
    " * *   *      *  *   *      *   *  *  *   *      *  **   ",
    "  *    *****  *   *  *****   ***   *   *  *****  *   *  *",
}}};

}  // namespace astrion
