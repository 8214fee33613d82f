// Keys in the game loop on the host's own keyboard port, on virtual time:
// the two-player loop, whose passes last the 30 ms read bound, and the solo
// loop, with strokes from a terminal with release events (kitty) and from a
// legacy one (taps).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "cube/game_loop.h"
#include "link/com_driver.h"
#include "link/exchange.h"
#include "link/serial_peer_link.h"
#include "platform/scan_codes.h"
#include "support/virtual_host.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;
using testing::HostMachine;
using testing::VirtualCable;
using testing::VirtualMachine;

enum class Kind { kKitty, kLegacy };

struct NamedKey {
  KeyboardKey key;
  std::uint8_t character = 0;
};

// The keys of the game as terminals deliver them; Enter and Tab stand in for
// Ctrl and Alt at the port.
const NamedKey kRight{{scan::kRight, true}};
const NamedKey kLeft{{scan::kLeft, true}};
const NamedKey kUp{{scan::kUp, true}};
const NamedKey kDown{{scan::kDown, true}};
const NamedKey kPageUp{{scan::kPageUp, true}};
const NamedKey kPageDown{{scan::kPageDown, true}};
const NamedKey kSpace{{scan::kSpace, false}, ' '};
const NamedKey kEnter{{scan::kCtrl, false}, kEnterCharacter};
const NamedKey kTab{{scan::kAlt, false}};
const NamedKey kEsc{{scan::kEsc, false}};

std::string Where(const CursorPosition& c) {
  return std::to_string(c.x) + ":" + std::to_string(c.y) + ":" + std::to_string(c.z);
}

void EmptyCube(Run& run, CursorPosition from) {
  run.cube.SectorGrid.fill(CellUnprobed);
  run.cube.ShipGrid.fill(kNoShip);
  run.cube.Cursor = from;
}

// What keys do when every one of them is acted on, in order.
struct Reference {
  Reference(CursorPosition from, const std::vector<NamedKey>& keys) {
    EmptyCube(run, from);
    for (const NamedKey& k : keys) {
      run.flow.KeyCode = k.key.make;
      HandleGameKey(run);
    }
  }
  VirtualMachine vm;
  Run run{vm.platform};
};

// One game loop on the host's keyboard. In a two-player game COM1 is one end
// of a cable whose other end stays silent, so each pass waits out the read
// bound.
class Loop {
 public:
  Loop(Kind kind, bool twoPlayers, CursorPosition from) : kitty_(kind == Kind::kKitty) {
    m.serial.Attach(1, &cable.A());
    ComInit(run);
    DetectComPorts(run);
    EmptyCube(run, from);
    if (twoPlayers) {
      run.flow.LinkMode = true;
      run.flow.MyTurn = true;
      run.link.SelectedPort = 1;
      InstallInt(run, 1);
    }
    m.front.onFrame = [this] {
      if (shown.empty() || Where(shown.back().cursor) != Where(run.cube.Cursor) ||
          shown.back().view != run.cube.ViewPlane) {
        shown.push_back({m.time.Now(), run.cube.Cursor, run.cube.ViewPlane});
      }
    };
  }
  ~Loop() { ComExitHandler(run); }

  // Strokes `keys` from `at` on, `gap` apart; returns when each reached the
  // port in full (the legacy terminal's press, or kitty's release).
  std::vector<Microseconds> Type(Microseconds at, const std::vector<NamedKey>& keys, Microseconds gap,
                                 Ms hold = 40ms) {
    std::vector<Microseconds> arrivals;
    for (const NamedKey& k : keys) {
      if (kitty_) {
        m.player.At(at, KeyAction::kPress, k.key, k.character);
        m.player.At(at + hold, KeyAction::kRelease, k.key);
        arrivals.push_back(at + hold);
      } else {
        m.player.At(at, KeyAction::kTap, k.key, k.character);
        arrivals.push_back(at);
      }
      at += gap;
    }
    return arrivals;
  }
  // Runs the loop until ESC, stroked at `escAt`.
  void RunUntilEsc(Microseconds escAt) {
    Type(escAt, {kEsc}, 0us);
    GameLoop(run);
  }
  void ExpectSameGame(const Reference& reference) const {
    EXPECT_EQ(Where(run.cube.Cursor), Where(reference.run.cube.Cursor));
    EXPECT_EQ(run.cube.ViewPlane, reference.run.cube.ViewPlane);
    EXPECT_TRUE(run.cube.SectorGrid == reference.run.cube.SectorGrid) << "probes and markers differ";
    EXPECT_EQ(run.counters.MyMoves, reference.run.counters.MyMoves);
  }
  // When the cursor first showed at x = `x`, if ever.
  std::optional<Microseconds> ShownAtX(int x) const {
    for (const Shown& s : shown) {
      if (s.cursor.x == x) return s.at;
    }
    return std::nullopt;
  }

  struct Shown {
    Microseconds at;
    CursorPosition cursor;
    std::int16_t view;
  };

  HostMachine m;
  VirtualCable cable{m.time};
  const SerialPeerLink peer;
  Run run{m.platform, peer};
  std::vector<Shown> shown;  // every cursor position and view presented, with its time

 private:
  bool kitty_;
};

class LoopKeysTest : public ::testing::TestWithParam<Kind> {
 protected:
  bool Kitty() const { return GetParam() == Kind::kKitty; }
};

INSTANTIATE_TEST_SUITE_P(Terminals, LoopKeysTest, ::testing::Values(Kind::kKitty, Kind::kLegacy),
                         [](const ::testing::TestParamInfo<Kind>& param) { return param.param == Kind::kKitty ? "Kitty" : "Legacy"; });

// Rows typed 50 ms apart in a two-player game: every key acts, in order.
TEST_P(LoopKeysTest, TwoPlayerRowsLoseNoKey) {
  struct Row {
    const char* name;
    CursorPosition from;
    std::vector<NamedKey> keys;
    bool kittyOnly = false;
  };
  const NamedKey ctrl{{scan::kCtrl, false}};
  const NamedKey alt{{scan::kAlt, false}};
  const Row rows[] = {
      {"Right x5, Enter", {0, 0, 1}, {kRight, kRight, kRight, kRight, kRight, kEnter}},
      {"Right x5, Down x2, PgUp x2, Enter",
       {0, 2, 4},
       {kRight, kRight, kRight, kRight, kRight, kDown, kDown, kPageUp, kPageUp, kEnter}},
      {"the same ending with Space",
       {0, 2, 4},
       {kRight, kRight, kRight, kRight, kRight, kDown, kDown, kPageUp, kPageUp, kSpace}},
      {"views, PgDn, markers by Tab",
       {4, 4, 4},
       {kSpace, kLeft, kPageDown, kTab, kSpace, kUp, kTab, kRight, kTab, kTab, kPageDown, kEnter}},
      {"Ctrl and Alt alone", {1, 1, 1}, {kRight, alt, kDown, alt, kPageUp, kSpace, kLeft, ctrl}, true},
  };
  for (const Row& row : rows) {
    if (row.kittyOnly && !Kitty()) continue;
    SCOPED_TRACE(row.name);
    Loop loop(GetParam(), true, row.from);
    const auto arrivals = loop.Type(100ms, row.keys, 50ms);
    loop.RunUntilEsc(arrivals.back() + 2s);
    loop.ExpectSameGame(Reference(row.from, row.keys));
  }
}

// A key every 100 ms: each acts as soon as the reader can see it, and the lag
// does not grow along the row.
TEST_P(LoopKeysTest, AtAPlayersPaceEachKeyActsAtOnce) {
  struct Case {
    const char* name;
    bool twoPlayers;
    Microseconds bound;  // from the key's arrival in full to its frame
  };
  // Two passes in a legacy terminal (the make code, then the release); one
  // pass in kitty, whose make code came with the press.
  const Case cases[] = {
      {"two players", true, Kitty() ? Microseconds{35ms} : Microseconds{65ms}},
      {"solo", false, 2ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<NamedKey> keys;
    for (int i = 0; i < 9; ++i) keys.push_back(kRight);
    for (int i = 0; i < 9; ++i) keys.push_back(kDown);
    for (int i = 0; i < 9; ++i) keys.push_back(kLeft);
    for (int i = 0; i < 3; ++i) keys.push_back(kUp);
    Loop loop(GetParam(), c.twoPlayers, {0, 0, 0});
    const auto arrivals = loop.Type(100ms, keys, 100ms);
    loop.RunUntilEsc(arrivals.back() + 1s);
    loop.ExpectSameGame(Reference({0, 0, 0}, keys));
    // Each key moved the cursor one cell: a frame shows each position.
    ASSERT_EQ(loop.shown.size(), keys.size());
    Microseconds worst{0};
    Microseconds firstLag{0};
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const Microseconds lag = loop.shown[i].at - arrivals[i];
      EXPECT_GE(lag.count(), 0);
      worst = std::max(worst, lag);
      if (i == 0) firstLag = lag;
    }
    EXPECT_LE(worst, c.bound);
    const Microseconds lastLag = loop.shown.back().at - arrivals.back();
    EXPECT_LE(lastLag, firstLag + 30ms) << "the lag grew along the row";
    // No more than a frame for each key acted on.
    EXPECT_LE(loop.m.front.frames, static_cast<int>(keys.size()) + 1);
  }
}

// Twenty keys 10 ms apart in a two-player game: all act, in order, within two
// passes a key.
TEST_P(LoopKeysTest, ABurstIsWorkedOffInOrder) {
  std::vector<NamedKey> keys;
  for (int i = 0; i < 9; ++i) {
    keys.push_back(kRight);
    keys.push_back(kDown);
  }
  keys.push_back(kLeft);
  keys.push_back(kUp);
  Loop loop(GetParam(), true, {0, 0, 0});
  const auto arrivals = loop.Type(100ms, keys, 10ms, 5ms);
  loop.RunUntilEsc(arrivals.back() + 3s);
  loop.ExpectSameGame(Reference({0, 0, 0}, keys));
  ASSERT_EQ(loop.shown.size(), keys.size()) << "each step on the screen";
  const Microseconds workedOff = loop.shown.back().at - arrivals.front();
  EXPECT_LE(workedOff, Microseconds{static_cast<long>(keys.size()) * 2 * 30ms + 30ms});
}

// A key held for 1.5 s: kitty's press, repeats every 33 ms and release; a
// legacy terminal's taps, the first repeat after 500 ms. Let go, it stops
// within a pass and leaves nothing queued. Space, whose every action changes
// the screen (a cursor key would stop at the cube's edge).
TEST_P(LoopKeysTest, AHeldKeyStopsWhenLetGo) {
  for (const bool twoPlayers : {true, false}) {
    SCOPED_TRACE(twoPlayers ? "two players" : "solo");
    Loop loop(GetParam(), twoPlayers, {4, 4, 4});
    const Microseconds pressed = 100ms;
    Microseconds last = pressed;
    loop.m.player.At(pressed, Kitty() ? KeyAction::kPress : KeyAction::kTap, kSpace.key, ' ');
    for (Microseconds at = pressed + 500ms; at < pressed + 1500ms; at += 33ms) {
      loop.m.player.At(at, Kitty() ? KeyAction::kRepeat : KeyAction::kTap, kSpace.key, ' ');
      last = at;
    }
    const Microseconds letGo = Kitty() ? pressed + 1500ms : last;
    if (Kitty()) loop.m.player.At(letGo, KeyAction::kRelease, kSpace.key);
    loop.RunUntilEsc(letGo + 1s);
    int actsAfter = 0;
    for (const auto& s : loop.shown) actsAfter += s.at > letGo ? 1 : 0;
    // Kitty's release acts, as on the PC; a legacy terminal's last repeat
    // may still be on its way through the loop.
    EXPECT_LE(actsAfter, 1);
    ASSERT_FALSE(loop.shown.empty());
    EXPECT_LE(loop.shown.back().at - letGo, Microseconds{Kitty() || !twoPlayers ? 35ms : 65ms});
    if (!Kitty()) {
      EXPECT_GE(loop.shown.size(), twoPlayers ? 10u : 31u) << "the repeats act";
    }
  }
}

}  // namespace
}  // namespace astrion
