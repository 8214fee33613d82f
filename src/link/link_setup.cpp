// The set-up of a two-player game: which machine serves, which port, the
// role words, the names and the server's hidden layout. Every wait for the
// other machine ends when ESC is released; the port is then closed.
#include <cstdint>

#include "link/com_driver.h"
#include "link/exchange.h"
#include "link/link.h"
#include "platform/cp437.h"
#include "platform/scan_codes.h"
#include "run/cube_state.h"
#include "run/key_reader.h"

namespace astrion {

namespace {

constexpr ShortString kServerQuestion = Cp437("Ist dieser Rechner der Server (J/N)? ");
constexpr ShortString kStartClientFirst = Cp437("Client muß zuerst gestartet werden!");
constexpr ShortString kPortQuestion = Cp437("Über welchen ComPort verläuft die Verbindung (1-");
constexpr ShortString kPortQuestionEnd = Cp437(")? ");
constexpr ShortString kSearching = Cp437("Suche Verbindung!");
constexpr ShortString kConnected = Cp437("Verbindung steht!");
constexpr ShortString kServer = Cp437("server");
constexpr ShortString kClient = Cp437("client");
constexpr ShortString kPlaneAcknowledged = Cp437("OK");
constexpr ShortString kPlaneLabel = Cp437("Ebene ");
constexpr ShortString kPlaneOk = Cp437(": OK!");
constexpr std::uint32_t kShowConnectionMs = 2000;
// The status block has room for this many characters of the peer's name.
constexpr std::size_t kPeerNameLimit = 10;
// Keypad keys (above this code) and top-row digits map to port numbers.
constexpr ScanCode kPortKeyThreshold = 78;

void WriteAt(Run& run, int column, int row, const ShortString& text) {
  run.platform.screen.MoveCursor(column, row);
  run.platform.screen.WriteText(text);
}

// The set-up was left with ESC: the port closes and the game does not start.
bool Abandon(Run& run) {
  RemoveInt(run, run.link.SelectedPort);
  return false;
}

// 0 when ESC was released; polls until a key names a detected port.
int AskForPort(Run& run) {
  for (;;) {
    ReadKeyRelease(run, run.flow.KeyCode);
    const ScanCode key = run.flow.KeyCode;
    if (key == scan::kEsc) return 0;
    const auto n = static_cast<std::uint8_t>(key > kPortKeyThreshold ? key - kPortKeyThreshold
                                                                     : key - 1);
    if (n >= 1 && n <= run.link.ComCount) return n;
  }
}

}  // namespace

bool LinkSetUp(Run& run) {
  VideoMemory& screen = run.platform.screen;
  LinkState& link = run.link;
  screen.ClearScreen();
  WriteAt(run, 1, 1, kServerQuestion);
  // ESC is no way out here; the port question right after it is.
  do {
    ReadKeyRelease(run, run.flow.KeyCode);
  } while (run.flow.KeyCode != scan::kJ && run.flow.KeyCode != scan::kN);
  const bool server = run.flow.KeyCode == scan::kJ;
  link.OwnRole = server ? kServer : kClient;
  link.PeerRole = server ? kClient : kServer;
  run.flow.MyTurn = server;

  screen.ClearScreen();
  WriteAt(run, 1, 1, kStartClientFirst);
  WriteAt(run, 1, 2, kPortQuestion);
  screen.WriteNumber(link.ComCount);
  screen.WriteText(kPortQuestionEnd);
  const int port = AskForPort(run);
  if (port == 0) return false;

  link.SelectedPort = static_cast<std::int16_t>(port);
  InitComPort(run, port);
  FlushCOM(run, 0);
  InstallInt(run, port);
  screen.ClearScreen();
  WriteAt(run, 1, 1, kSearching);

  // The client listens first, so the server's role line finds it ready.
  ShortString received;
  if (server) {
    ExchangeLine(run, link.OwnRole, received, false, true);
    if (!ExchangeLine(run, {}, received, true, false)) return Abandon(run);
  } else {
    if (!ExchangeLine(run, {}, received, true, false)) return Abandon(run);
    ExchangeLine(run, link.OwnRole, received, false, true);
  }
  if (received == link.PeerRole) {
    screen.ClearScreen();
    WriteAt(run, 1, 1, kConnected);
    WriteAt(run, 1, 2, received);
    run.platform.clock.Pause(kShowConnectionMs);
  }
  return true;
}

bool ExchangeNames(Run& run) {
  ShortString peerName;
  if (!ExchangeLine(run, run.flow.PlayerName, peerName, true, true)) return Abandon(run);
  peerName.Truncate(kPeerNameLimit);
  run.flow.PeerName = peerName;
  return true;
}

bool TransferLayout(Run& run) {
  Grid& ships = run.cube.ShipGrid;
  if (run.link.OwnRole == kServer) {
    for (int z = 0; z < kCubeEdge; ++z) {
      ShortString plane;
      for (int y = 0; y < kCubeEdge; ++y) {
        for (int x = 0; x < kCubeEdge; ++x) {
          plane.Append(ships[static_cast<std::size_t>(CellIndex(x, y, z))]);
        }
      }
      ShortString reply;
      if (!ExchangeLine(run, plane, reply, true, true)) return Abandon(run);
      if (reply == kPlaneAcknowledged) {
        WriteAt(run, 1, z + 3, kPlaneLabel);
        run.platform.screen.WriteNumber(z);
        run.platform.screen.WriteText(kPlaneOk);
      }
    }
  } else {
    for (int z = 0; z < kCubeEdge; ++z) {
      ShortString plane;
      if (!ExchangeLine(run, {}, plane, true, false)) return Abandon(run);
      // Cells the line does not reach, and any byte but a ship, are empty.
      for (int y = 0; y < kCubeEdge; ++y) {
        for (int x = 0; x < kCubeEdge; ++x) {
          const auto at = static_cast<std::size_t>(y * kCubeEdge + x);
          ships[static_cast<std::size_t>(CellIndex(x, y, z))] =
              at < plane.Length() && plane[at] == kShip ? kShip : kNoShip;
        }
      }
      ShortString unused;
      ExchangeLine(run, kPlaneAcknowledged, unused, false, true);
    }
  }
  run.platform.clock.Pause(kShowConnectionMs);
  return true;
}

}  // namespace astrion
