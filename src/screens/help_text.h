// The help screen's text, typed out by ShowHelp: line k stands on row k.
#pragma once

#include <array>

#include "platform/cp437.h"
#include "platform/text_colours.h"
#include "screens/typed_screen.h"

namespace astrion {

// clang-format off
inline constexpr std::array<TypedLine, 25> kHelpLines = [] {
  using namespace colour;
  // The sentences are broken across rows by hand, hyphens included ("Funksprü-" on row 5, "che" on
  // row 6), so a changed word can mean breaking the rest of its paragraph anew. Rows 7, 10 and 15
  // already take 80 characters, the full width of an 80-column screen. The colours part the text:
  // blinking red for the alarm, yellow for the story, green for the keys, blinking green for the
  // warning about hidden ships. The 15 ships named on rows 1 and 8 match the starting ShipCount in
  // CubeState and must change with it. Row 24 is a lone blank, so that entry and row numbers stay
  // in step.
  return std::array<TypedLine, 25>{{
    {1, Blinking(kRed), Cp437("An die Bodenkontrollstation ASTRION -stop- 15 Raumschiffe im Weltall vermißt")},
    {2, Blinking(kRed), Cp437("-stop- Seit 48 Stunden kein Funkkontakt -stop- Alarmstufe ROT -stop- Suchaktion")},
    {3, Blinking(kRed), Cp437("im beta-Quadranten gestartet.")},
    {4, kYellow, Cp437("Unter den Mitarbeitern der Bodenkontrollstation Astrion herrscht fieberhafte")},
    {5, kYellow, Cp437("Spannung: nur durch Konzentration, genaues Registrieren eingefangener Funksprü-")},
    {6, kYellow, Cp437("che und durch logische Schlußfolgerungen kann die Suchaktion erfolgreich verlau-")},
    {7, kYellow, Cp437("fen. Auf ihren Raumsektor-Bildschirmen ist der Weltraumbereich sichtbar, wo sich")},
    {8, kYellow, Cp437("die 15 vermißten Raumschiffe befinden müssen. Jeder Punkt darauf gibt die Posi-")},
    {9, kYellow, Cp437("tion einer fest verankerten Raumboje an. Bei Abruf melden sie der Bodenkontroll-")},
    {10, kYellow, Cp437("station per Funksignal Sichtkontakte zu Raumschiffen. Bei genauer Auswertung der")},
    {11, kYellow, Cp437("Raumbojen-Funksignale können die gesuchten Objekte mit an Sicherheit grenzender")},
    {12, kYellow, Cp437("Wahrscheinlichkeit geortet werden. Je gezielter die Suche, desto schneller ist")},
    {13, kYellow, Cp437("eine Hilfsaktion für die Raumschiffbesatzungen möglich.")},
    {14, kGreen, Cp437("Zwischen den drei Raumsektor-Bildschirmen kann mit der <SPACE>-Taste umgeschal-")},
    {15, kGreen, Cp437("tet werden. Innerhalb eines Raumsektor-Bildschirms erfolgt die Steuerung mit den")},
    {16, kGreen, Cp437("Cursor-Tasten und das Umblenden auf eine andere Ebene ist mit den <PGUP>/<PGDN>-")},
    {17, kGreen, Cp437("Tasten möglich. Um von einer Raumboje deren Sichtkontakte zu erfragen, wählen")},
    {18, kGreen, Cp437("sie diese auf auf ihrem Raumsektor-Bildschirm an und starten sie eine Anfrage")},
    {19, kGreen, Cp437("<STRG>. Positionen, von denen sie sicher wissen, daß sich dort kein Raumschiff")},
    {20, kGreen, Cp437("befinden kann, können sie mit einem Marker <ALT> kenntlich machen. Mit <ESC> ge-")},
    {21, kGreen, Cp437("langen sie wieder ins Hauptmenu.")},
    {22, Blinking(kGreen), Cp437("ACHTUNG: Raumschiffe, die sich im Funkschatten, d.h. auf demselben Suchstrahl,")},
    {23, Blinking(kGreen), Cp437("eines anderen Raumschiffes befinden, können von den Bojen nicht geortet werden.")},
    {24, kLightGrey, Cp437(" ")},
    {25, kLightGrey, Cp437("                            mit <ESC> zum Hauptmenu")},
  }};
}();
// clang-format on

}  // namespace astrion
