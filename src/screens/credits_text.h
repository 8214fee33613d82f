// The credits screen's text, typed out by ShowCredits. Every label ends with
// its colon in column 34, and every credit begins in column 36.
#pragma once

#include <array>

#include "platform/cp437.h"
#include "platform/text_colours.h"
#include "screens/typed_screen.h"

namespace astrion {

// clang-format off
inline constexpr std::array<TypedLine, 12> kCreditsLines = [] {
  using namespace colour;
  return std::array<TypedLine, 12>{{
    {1, kYellow, Cp437("                                   ASTRION Vuvav 3O")},
    {2, kYellow, Cp437("                                   Version 1.04")},
    {3, kYellow, Cp437("                                   quintbyte")},
    {4, kLightGrey, Cp437(" ")},
    {5, kLightGrey, Cp437(" ")},
    {6, kLightGrey, Cp437("                   Programmierung: die Nachtschicht von quintbyte")},
    {7, kLightGrey, Cp437("                        Beta-Test: die Funker der Station Vuvav")},
    {8, kLightGrey, Cp437(" programmtechnische Unterstützung: das Lötkolben-Kollektiv im Keller")},
    {9, kLightGrey, Cp437(" ")},
    {10, kLightGrey, Cp437("weiterer Dank (alphabetisch) gilt: dem Kaffeeautomaten, der Katze,")},
    {11, kLightGrey, Cp437("                                   allen Bojen und dem Nullmodemkabel")},
    {25, kLightGrey, Cp437("                            mit <ESC> zum Hauptmenu")},
  }};
}();
// clang-format on

}  // namespace astrion
