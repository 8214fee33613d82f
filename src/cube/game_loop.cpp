/*
 * Runs a game as passes of reading a key, acting on it and, in link mode, polling the peer. A key
 * is tried as a cursor step first and as an action second. The end test closes each pass, reading
 * the key code and both sides' ship counts.
 */
#include "cube/game_loop.h"

#include "cube/cube.h"
#include "cube/navigation.h"
#include "run/key_reader.h"

namespace astrion {

namespace {

std::int16_t& Coordinate(CursorPosition& cursor, Axis axis) {
  switch (axis) {
    case Axis::kX:
      return cursor.x;
    case Axis::kY:
      return cursor.y;
    case Axis::kZ:
      break;
  }
  // Placed after the switch so that every path returns a reference.
  return cursor.z;
}

// A step off the cube does nothing at all, not even a redraw.
void Navigate(Run& run, AxisStep step) {
  std::int16_t& coordinate = Coordinate(run.cube.Cursor, step.axis);
  // Checked before it is stored: from 0 a step of -1 gives -1, and the cursor stays.
  const int moved = coordinate + step.delta;
  if (moved < 0 || moved >= kCubeEdge) return;
  coordinate = static_cast<std::int16_t>(moved);
  ComputeProgress(run);
  DrawSectorScreens(run);
}

void Act(Run& run, GameAction action) {
  switch (action) {
    case GameAction::kProbe:
      ProbeBuoy(run);
      ComputeProgress(run);
      DrawSectorScreens(run);
      break;
    case GameAction::kToggleMarker:
      ToggleMarker(run);
      // Counted after the toggle and before the send, so MyProgress already reflects the new
      // marker.
      ComputeProgress(run);
      if (run.flow.LinkMode) run.peer->SendMarkerStatus(run);
      DrawSectorScreens(run);
      break;
    case GameAction::kNextView:
      // Cycles 0, 1, 2, 0.
      run.cube.ViewPlane = static_cast<std::int16_t>(run.cube.ViewPlane >= 2 ? 0 : run.cube.ViewPlane + 1);
      DrawSectorScreens(run);
      break;
    case GameAction::kLeave:
      break;  // the loop ends after this pass
  }
}

}  // namespace

void HandleGameKey(Run& run) {
  const ScanCode key = run.flow.KeyCode;
  if (const auto step = NavigationStep(key, run.cube.ViewPlane)) {
    Navigate(run, *step);
  } else if (const auto action = ActionFor(key)) {
    Act(run, *action);
  }
}

bool GameIsOver(const Run& run) {
  return run.flow.KeyCode == scan::kEsc || run.counters.MyShipsFound == run.cube.ShipCount ||
         run.counters.PeerShipsFound == run.cube.ShipCount;
}

void GameLoop(Run& run) {
  do {
    ReadKeyRelease(run, run.flow.KeyCode);
    HandleGameKey(run);
    // Polled before the end test, so a count it changes can end the game in this pass.
    if (run.flow.LinkMode) run.peer->PollLink(run);
  } while (!GameIsOver(run));
}

}  // namespace astrion
