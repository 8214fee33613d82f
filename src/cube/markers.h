// Markers (Alt): the player's note that a cell holds no ship. A marker on a
// probed cell hides its result, which waits in the hidden grid meanwhile.
#pragma once

#include <cstdint>

#include "cube/probe.h"
#include "run/cube_state.h"

namespace astrion {

struct CellCodes {
  std::uint8_t shown;   // SectorGrid
  std::uint8_t hidden;  // ShipGrid
  friend constexpr bool operator==(const CellCodes&, const CellCodes&) = default;
};

// One toggle of a cell; the first case that matches applies.
constexpr CellCodes MarkerToggled(CellCodes cell) {
  const bool shipOrEmpty = cell.hidden == kNoShip || cell.hidden == kShip;
  if (cell.shown == CellUnprobed && shipOrEmpty) return {CellMarker, cell.hidden};
  if (IsResultChar(cell.shown) && cell.hidden == kNoShip) return {CellMarker, cell.shown};
  if (cell.shown == CellMarker && IsResultChar(cell.hidden)) return {cell.hidden, kNoShip};
  if (cell.shown == CellMarker && shipOrEmpty) return {CellUnprobed, cell.hidden};
  return cell;  // a found ship, or anything unforeseen, stays as it is
}

}  // namespace astrion
