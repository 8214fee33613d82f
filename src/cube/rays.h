// The 26 straight rays along which a buoy looks, in the order they are walked:
// every direction with components in {-1, 0, +1} except standing still.
#pragma once

#include <array>

namespace astrion {

struct RayDirection {
  int dx;
  int dy;
  int dz;
};

inline constexpr std::array<RayDirection, 26> RayTable = {{
    // the axes
    {+1, 0, 0}, {-1, 0, 0}, {0, +1, 0}, {0, -1, 0}, {0, 0, +1}, {0, 0, -1},
    // diagonals of an x,y-plane
    {+1, +1, 0}, {-1, -1, 0}, {+1, -1, 0}, {-1, +1, 0},
    // diagonals of an x,z-plane
    {+1, 0, +1}, {-1, 0, -1}, {+1, 0, -1}, {-1, 0, +1},
    // diagonals of a y,z-plane
    {0, +1, +1}, {0, -1, -1}, {0, +1, -1}, {0, -1, +1},
    // space diagonals
    {+1, +1, +1}, {-1, -1, -1}, {-1, +1, +1}, {+1, +1, -1},
    {-1, +1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, +1},
}};

constexpr bool InsideCube(int x, int y, int z) {
  return x >= 0 && x < 10 && y >= 0 && y < 10 && z >= 0 && z < 10;
}

// Calls visit(x, y, z) for each cell of the ray from the nearest to the edge.
template <typename Visit>
constexpr void WalkRay(int x, int y, int z, const RayDirection& ray, Visit&& visit) {
  for (int t = 1; InsideCube(x + t * ray.dx, y + t * ray.dy, z + t * ray.dz); ++t) {
    visit(x + t * ray.dx, y + t * ray.dy, z + t * ray.dz);
  }
}

}  // namespace astrion
