// The search cube: the hidden and the visible grid of 10 x 10 x 10 cells, the
// search cursor, the active view, and the counters of both players.
#pragma once

#include <array>
#include <cstdint>

namespace astrion {

inline constexpr int kCubeEdge = 10;
inline constexpr int kCellCount = kCubeEdge * kCubeEdge * kCubeEdge;

// x varies slowest, z fastest.
constexpr int CellIndex(int x, int y, int z) { return x * 100 + y * 10 + z; }

// Display codes of the visible grid; results are '0'..'9', 'A'..'F'.
inline constexpr std::uint8_t CellUnprobed = 0x2E;   // "."
inline constexpr std::uint8_t CellMarker = 0x0F;     // the sun glyph
inline constexpr std::uint8_t CellFoundShip = 0x01;  // the smiley glyph

// The hidden grid holds 0, 1 (a ship), or a result parked under a marker.
inline constexpr std::uint8_t kNoShip = 0;
inline constexpr std::uint8_t kShip = 1;

struct CursorPosition {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t z = 0;
};

using Grid = std::array<std::uint8_t, kCellCount>;

struct CubeState {
  Grid ShipGrid{};
  Grid SectorGrid{};
  CursorPosition Cursor;
  // 0 the x,y-view, 1 the x,z-view, 2 the z,y-view.
  std::int16_t ViewPlane = 0;
  std::int16_t ShipCount = 15;
  // Ships seen by the probe in progress.
  std::int16_t SightingCount = 0;
};

// The peer's figures as they came over the line, before the cut to 16 bits
// that the counters get: whether a result is possible is judged on these.
struct ReceivedFigures {
  std::int32_t moves = 0;
  std::int32_t progress = 0;
  std::int32_t shipsFound = 0;
};

struct GameCounters {
  std::int32_t MyMoves = 0;
  std::int32_t MyProgress = 0;
  std::int16_t MyShipsFound = 0;
  std::int32_t PeerMoves = 0;
  std::int32_t PeerProgress = 0;
  std::int16_t PeerShipsFound = 0;
  ReceivedFigures peerAsReceived;
};

}  // namespace astrion
