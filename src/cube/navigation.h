// The keys of a game: which cursor coordinate each navigation key changes in
// each view, and what the action keys do.
#pragma once

#include <array>
#include <optional>

#include "platform/scan_codes.h"

namespace astrion {

enum class Axis { kX, kY, kZ };

struct AxisStep {
  Axis axis;
  int delta;
};

struct NavigationKey {
  ScanCode key;
  // Indexed by ViewPlane: the x,y-, the x,z- and the z,y-view.
  std::array<AxisStep, 3> inView;
};

// Arrows move within the active view (right along its columns, down along its
// rows); PgUp and PgDn step its plane, PgUp raising the coordinate in its title.
inline constexpr std::array<NavigationKey, 6> kNavigationKeys = {{
    {scan::kRight, {{{Axis::kX, +1}, {Axis::kX, +1}, {Axis::kZ, +1}}}},
    {scan::kLeft, {{{Axis::kX, -1}, {Axis::kX, -1}, {Axis::kZ, -1}}}},
    {scan::kDown, {{{Axis::kY, +1}, {Axis::kZ, +1}, {Axis::kY, +1}}}},
    {scan::kUp, {{{Axis::kY, -1}, {Axis::kZ, -1}, {Axis::kY, -1}}}},
    {scan::kPageUp, {{{Axis::kZ, +1}, {Axis::kY, +1}, {Axis::kX, +1}}}},
    {scan::kPageDown, {{{Axis::kZ, -1}, {Axis::kY, -1}, {Axis::kX, -1}}}},
}};

constexpr std::optional<AxisStep> NavigationStep(ScanCode key, int viewPlane) {
  if (viewPlane < 0 || viewPlane > 2) return std::nullopt;
  for (const NavigationKey& entry : kNavigationKeys) {
    if (entry.key == key) return entry.inView[static_cast<std::size_t>(viewPlane)];
  }
  return std::nullopt;
}

enum class GameAction { kProbe, kToggleMarker, kNextView, kLeave };

struct ActionKey {
  ScanCode key;
  GameAction action;
};

inline constexpr std::array<ActionKey, 4> kActionKeys = {{
    {scan::kCtrl, GameAction::kProbe},
    {scan::kAlt, GameAction::kToggleMarker},
    {scan::kSpace, GameAction::kNextView},
    {scan::kEsc, GameAction::kLeave},
}};

constexpr std::optional<GameAction> ActionFor(ScanCode key) {
  for (const ActionKey& entry : kActionKeys) {
    if (entry.key == key) return entry.action;
  }
  return std::nullopt;
}

}  // namespace astrion
