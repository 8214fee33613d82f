// Querying the buoy under the cursor (Ctrl).
#include "cube/probe.h"

#include "cube/cube.h"
#include "cube/rays.h"

namespace astrion {

namespace {

std::size_t At(int x, int y, int z) { return static_cast<std::size_t>(CellIndex(x, y, z)); }

void Tone(Run& run, std::uint16_t hertz, std::uint32_t milliseconds) {
  run.platform.speaker.StartTone(hertz);
  run.platform.clock.Pause(milliseconds);
  run.platform.speaker.StopTone();
}

void PlayFindSweep(Run& run) {
  for (int f = kSweepLowHertz; f <= kSweepHighHertz; ++f) {
    Tone(run, static_cast<std::uint16_t>(f), kSweepStepMs);
  }
  for (int f = kSweepHighHertz; f >= kSweepLowHertz; --f) {
    Tone(run, static_cast<std::uint16_t>(f), kSweepStepMs);
  }
}

// The first ship on a ray was met: beep, count it, and let it hide the rest.
void ReportSighting(Run& run, bool& rayOpen) {
  Tone(run, kSightingHertz, kSightingToneMs);
  run.platform.clock.Pause(kSightingGapMs);
  ++run.cube.SightingCount;
  rayOpen = false;
}

// A cell that shows nothing known yet, perhaps under a marker set by hand.
bool MayBeProbed(const CubeState& cube, std::size_t cell) {
  const std::uint8_t shown = cube.SectorGrid[cell];
  const std::uint8_t hidden = cube.ShipGrid[cell];
  return shown == CellUnprobed || (shown == CellMarker && (hidden == kNoShip || hidden == kShip));
}

void CountSightings(Run& run, int x, int y, int z) {
  for (const RayDirection& ray : RayTable) {
    bool rayOpen = true;
    WalkRay(x, y, z, ray, [&](int cx, int cy, int cz) {
      // Only a ship counts; a result parked under a marker is empty space.
      if (rayOpen && run.cube.ShipGrid[At(cx, cy, cz)] == kShip) ReportSighting(run, rayOpen);
    });
  }
}

// Nothing was seen, so every cell on the rays is empty: mark the unknown ones.
void MarkEmptyRays(CubeState& cube, int x, int y, int z) {
  for (const RayDirection& ray : RayTable) {
    WalkRay(x, y, z, ray, [&](int cx, int cy, int cz) {
      std::uint8_t& shown = cube.SectorGrid[At(cx, cy, cz)];
      if (shown == CellUnprobed) shown = CellMarker;
    });
  }
}

}  // namespace

void ProbeBuoy(Run& run) {
  if (run.flow.LinkMode && !run.flow.MyTurn) return;
  CubeState& cube = run.cube;
  const int x = cube.Cursor.x;
  const int y = cube.Cursor.y;
  const int z = cube.Cursor.z;
  if (!InsideCube(x, y, z)) return;
  const std::size_t cell = At(x, y, z);
  if (!MayBeProbed(cube, cell)) return;

  ++run.counters.MyMoves;
  cube.SightingCount = 0;
  bool hit = false;
  if (cube.ShipGrid[cell] == kShip) {
    PlayFindSweep(run);
    ++run.counters.MyShipsFound;
    hit = true;
    cube.SectorGrid[cell] = CellFoundShip;
  } else {
    CountSightings(run, x, y, z);
    cube.SectorGrid[cell] = ResultChar(cube.SightingCount);
    if (cube.SightingCount == 0) MarkEmptyRays(cube, x, y, z);
  }

  if (run.flow.LinkMode) {
    // Whoever finds a ship probes again; any other probe passes the turn.
    run.flow.MyTurn = hit;
    ComputeProgress(run);
    run.peer->SendProbeStatus(run);
  }
}

}  // namespace astrion
