// A run on the virtual platform with an empty cube: no ships, nothing known.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "cube/cube.h"
#include "link/serial_peer_link.h"
#include "support/virtual_platform.h"

namespace astrion {

struct Coordinates {
  int x;
  int y;
  int z;
};

class CubeTest : public ::testing::Test {
 protected:
  CubeTest() {
    run.cube.SectorGrid.fill(CellUnprobed);
    run.cube.ShipGrid.fill(kNoShip);
  }

  static std::size_t Index(Coordinates at) {
    return static_cast<std::size_t>(CellIndex(at.x, at.y, at.z));
  }
  std::uint8_t& Shown(Coordinates at) { return run.cube.SectorGrid[Index(at)]; }
  std::uint8_t& Hidden(Coordinates at) { return run.cube.ShipGrid[Index(at)]; }
  void Ships(std::initializer_list<Coordinates> cells) {
    for (const Coordinates& at : cells) Hidden(at) = kShip;
  }
  void CursorAt(Coordinates at) {
    run.cube.Cursor = {static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y),
                       static_cast<std::int16_t>(at.z)};
  }
  int CountShown(std::uint8_t code) const {
    int count = 0;
    for (const std::uint8_t cell : run.cube.SectorGrid) count += cell == code ? 1 : 0;
    return count;
  }

  testing::VirtualMachine vm;
  // The two-player cases talk to the peer over the serial link.
  const SerialPeerLink serialPeer;
  astrion::Run run{vm.platform, serialPeer};
};

}  // namespace astrion
