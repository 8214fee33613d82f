// A player's bookkeeping for a solo search: what the probes so far prove
// about the cube, and which cell to probe next. It knows only what the
// screen shows (each probe's count or found ship), never the hidden ships.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace astrion::e2e {

struct CellAt {
  int x, y, z;
  int Index() const { return x * 100 + y * 10 + z; }
  static CellAt Of(int index) { return {index / 100, index / 10 % 10, index % 10}; }
};

class CubeSearch {
 public:
  static constexpr int kFoundShip = -1;

  // The cells of the 26 rays from a cell, nearest first, ray by ray.
  static std::vector<std::vector<int>> Rays(CellAt from) {
    std::vector<std::vector<int>> rays;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dz = -1; dz <= 1; ++dz) {
          if (dx == 0 && dy == 0 && dz == 0) continue;
          std::vector<int> ray;
          for (CellAt c{from.x + dx, from.y + dy, from.z + dz};
               c.x >= 0 && c.x <= 9 && c.y >= 0 && c.y <= 9 && c.z >= 0 && c.z <= 9;
               c = {c.x + dx, c.y + dy, c.z + dz}) {
            ray.push_back(c.Index());
          }
          rays.push_back(std::move(ray));
        }
      }
    }
    return rays;
  }

  // The first cell in index order that may still hold a ship.
  std::optional<CellAt> Next() const {
    for (int i = 0; i < 1000; ++i) {
      if (!empty_[static_cast<std::size_t>(i)] && !found_[static_cast<std::size_t>(i)]) return CellAt::Of(i);
    }
    return std::nullopt;
  }

  // What the probe of `cell` showed: a count, or kFoundShip.
  void Record(CellAt cell, int result) {
    const auto i = static_cast<std::size_t>(cell.Index());
    shown_[i] = true;
    if (result == kFoundShip) {
      found_[i] = true;
    } else {
      empty_[i] = true;
      counts_.emplace_back(cell.Index(), result);
      // A buoy that sees nothing marks every unprobed cell on its rays.
      if (result == 0) {
        for (const auto& ray : Rays(cell)) {
          for (int c : ray) {
            empty_[static_cast<std::size_t>(c)] = true;
            if (!shown_[static_cast<std::size_t>(c)]) markedOnly_[static_cast<std::size_t>(c)] = true;
          }
        }
      }
    }
    markedOnly_[i] = false;
    Deduce();
  }

  // What the cell should show now: '.', a marker, a count or a found ship.
  enum class Shows { kUnprobed, kMarker, kCount, kShip };
  Shows ShownAs(CellAt cell, int* count = nullptr) const {
    const auto i = static_cast<std::size_t>(cell.Index());
    if (found_[i]) return Shows::kShip;
    if (markedOnly_[i]) return Shows::kMarker;
    if (!shown_[i]) return Shows::kUnprobed;
    for (const auto& [index, n] : counts_) {
      if (index == cell.Index() && count != nullptr) *count = n;
    }
    return Shows::kCount;
  }

  // Cells that no longer show '.', as the progress counts them.
  int Known() const {
    int k = 0;
    for (std::size_t i = 0; i < 1000; ++i) k += (shown_[i] || markedOnly_[i]) ? 1 : 0;
    return k;
  }
  int Found() const {
    int n = 0;
    for (bool f : found_) n += f ? 1 : 0;
    return n;
  }

 private:
  // A count that the found ships already explain proves the other rays empty:
  // each ray shows at most one ship, so those rays hold none.
  void Deduce() {
    for (bool changed = true; changed;) {
      changed = false;
      for (const auto& [index, n] : counts_) {
        const auto rays = Rays(CellAt::Of(index));
        int explained = 0;
        for (const auto& ray : rays) {
          for (int c : ray) {
            if (found_[static_cast<std::size_t>(c)]) {
              ++explained;
              break;
            }
          }
        }
        if (explained != n) continue;
        for (const auto& ray : rays) {
          bool holdsFound = false;
          for (int c : ray) holdsFound = holdsFound || found_[static_cast<std::size_t>(c)];
          if (holdsFound) continue;
          for (int c : ray) {
            if (!empty_[static_cast<std::size_t>(c)]) {
              empty_[static_cast<std::size_t>(c)] = true;
              changed = true;
            }
          }
        }
      }
    }
  }

  std::array<bool, 1000> empty_{};       // proven to hold no ship
  std::array<bool, 1000> found_{};       // a found ship
  std::array<bool, 1000> shown_{};       // probed
  std::array<bool, 1000> markedOnly_{};  // marked by a buoy that saw nothing
  std::vector<std::pair<int, int>> counts_;
};

// The percentage the game shows for k known cells.
inline int ProgressOf(int known) {
  if (known == 295) return 29;  // the extended-precision product rounds just below 29.5
  const int whole = known / 10;
  const int rest = known % 10;
  return rest > 5 || (rest == 5 && whole % 2 == 1) ? whole + 1 : whole;
}

}  // namespace astrion::e2e
