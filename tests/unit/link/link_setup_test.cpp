/*
 * Follows two machines through the stages of a link: LinkSetUp settles roles and port,
 * ExchangeNames swaps the players' names, and TransferLayout copies the server's ship grid to the
 * client. Keys come from a script and the peer's bytes from the cable or from scheduled arrivals,
 * all in virtual time. ESC makes a stage return false with the port closed, so a later stage needs
 * the port opened again. OwnRole decides who sends first and, in the transfer, who owns the
 * planes.
 */
#include <vector>

#include "link_fixture.h"
#include "platform/cp437.h"
#include "platform/scan_codes.h"
#include "run/cube_state.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;

// Held in code page 437, where each umlaut and the ß take one byte, so a string's length equals
// its columns on the screen.
constexpr ShortString kStartClientFirst = Cp437("Client muß zuerst gestartet werden!");
constexpr ShortString kPortPrompt = Cp437("Über welchen ComPort verläuft die Verbindung (1-2)? ");

// Fills the text up to a whole screen row, so a comparison also proves that nothing older is left
// behind it.
std::string Padded(const ShortString& text) {
  std::string row = Text(text);
  row.resize(VideoMemory::kColumns, ' ');
  return row;
}
std::string Padded(std::string_view text) { return Padded(ShortString(text)); }

class LinkSetUpTest : public LinkTest {
 protected:
  // The base constructor detected ports when only COM1 was attached, so the list has to be built
  // again.
  LinkSetUpTest() {
    vm.serial.Attach(2, &second);
    DetectComPorts(run);
  }
  ~LinkSetUpTest() override { ComExitHandler(run); }  // before `second` goes
  // The screen's rows 1 and 2 when the script reaches this point.
  void Snapshot(std::vector<std::string>& rows) {
    // The step returns true at once and so only takes its picture as the script passes. `rows` is
    // held by reference and must outlive the script.
    vm.keyboard.When([this, &rows] {
      rows = {vm.Row(1), vm.Row(2)};
      return true;
    });
  }
  bool Installed(int port) const {
    return run.link.driver.ports[static_cast<std::size_t>(port)].PortInstalled;
  }

  testing::CableEnd second;
};

TEST_F(LinkSetUpTest, ThePortQuestionTakesTheKeysOfDetectedPortsOrEsc) {
  struct PortCase {
    const char* what;
    ScanCode role;
    std::vector<ScanCode> keys;
    int port;  // 0: left with ESC at the question
  };
  // The keypad's 1 and 2 arrive as kEnd and kDown. Keys for ports that were not detected are
  // passed over, and the question stays open.
  const PortCase cases[] = {
      {"top-row 2 after refused keys", scan::kN, {scan::kDigit3, 75, scan::kInsert, scan::kDigit2}, 2},
      {"top-row 1", scan::kJ, {scan::kDigit1}, 1},
      {"keypad 1", scan::kN, {scan::kEnd}, 1},
      {"keypad 2", scan::kJ, {scan::kF1, scan::kDown}, 2},
      {"ESC", scan::kJ, {scan::kDigit4, scan::kEsc}, 0},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both counters run on across the cases, so each case starts them at zero.
    cable.A().configurations = 0;
    second.configurations = 0;
    run.link.SelectedPort = 1;
    std::vector<std::string> question;
    std::vector<std::string> searching;
    // ESC is ignored by the server question.
    vm.keyboard.Tap(scan::kEsc).Tap(scan::kSpace).Tap(c.role);
    // Queued between the role key and the port keys, so it catches the screen while the port
    // question is open.
    Snapshot(question);
    for (const ScanCode key : c.keys) vm.keyboard.Tap(key);
    // After a valid port the set-up searches for a peer that never answers, so it takes another
    // ESC to end it. In the ESC case that key is already among `keys`.
    if (c.port != 0) {
      Snapshot(searching);
      vm.keyboard.Tap(scan::kEsc);
    }
    EXPECT_FALSE(LinkSetUp(run));
    EXPECT_TRUE(vm.keyboard.Finished());

    const bool server = c.role == scan::kJ;
    EXPECT_EQ(Text(run.link.OwnRole), server ? "server" : "client");
    EXPECT_EQ(Text(run.link.PeerRole), server ? "client" : "server");
    EXPECT_EQ(run.flow.MyTurn, server);
    ASSERT_EQ(question.size(), 2u);
    EXPECT_EQ(question[0], Padded(kStartClientFirst));
    EXPECT_EQ(question[1], Padded(kPortPrompt));
    // Leaving by ESC closes the port even when the search had already opened it.
    EXPECT_FALSE(Installed(1));
    EXPECT_FALSE(Installed(2));
    if (c.port == 0) {
      EXPECT_EQ(cable.A().configurations + second.configurations, 0);
      continue;
    }
    EXPECT_EQ(run.link.SelectedPort, c.port);
    // Exactly one configuration, and on the chosen port only.
    EXPECT_EQ((c.port == 1 ? cable.A() : second).configurations, 1);
    ASSERT_EQ(searching.size(), 2u);
    EXPECT_EQ(searching[0], Padded("Suche Verbindung!"));
  }
}

TEST_F(LinkSetUpTest, TheServerSendsFirstAndShowsAMatchingReply) {
  struct RoleCase {
    const char* what;
    std::string reply;
    bool confirmed;
  };
  const RoleCase cases[] = {
      {"the client answers", "client\n", true},
      {"both machines serve", "server\n", false},
  };
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(c.what);
    cable.A().sent.clear();
    vm.keyboard.Tap(scan::kJ).Tap(scan::kDigit1);
    const Microseconds start = vm.clock.Now();
    vm.clock.Time().Schedule(start + 5s, [this, &c] { Arrive(1, c.reply); });
    // A reply with the wrong role still counts as success: nothing is sent again, and only the
    // confirmation is missing from the screen.
    EXPECT_TRUE(LinkSetUp(run));
    const Microseconds taken = vm.clock.Now() - start;
    EXPECT_EQ(Sent(), "server\n");
    EXPECT_TRUE(Installed(1));
    if (c.confirmed) {
      EXPECT_EQ(vm.Row(1), Padded("Verbindung steht!"));
      EXPECT_EQ(vm.Row(2), Padded("client"));
    } else {
      EXPECT_EQ(vm.Row(1), Padded("Suche Verbindung!"));
    }
    // A confirmation stays on the screen for two seconds; otherwise the set-up goes on.
    if (c.confirmed) {
      // Five seconds until the reply plus two for the confirmation.
      EXPECT_GE(taken, 7s);
    } else {
      EXPECT_LT(taken, 6s);
    }
    // The next case installs port 1 again, which fails on a port that is still open.
    RemoveInt(run, 1);
  }
}

TEST_F(LinkSetUpTest, TheClientListensFirstThenAnswers) {
  vm.keyboard.Tap(scan::kN).Tap(scan::kDigit2);
  // The server's word comes in on the port chosen with the key 2, so the answer has to appear on
  // `second`.
  vm.clock.Time().Schedule(vm.clock.Now() + 3s, [this] { Arrive(2, "server\n"); });
  EXPECT_TRUE(LinkSetUp(run));
  EXPECT_EQ(std::string(second.sent.begin(), second.sent.end()), "client\n");
  EXPECT_EQ(vm.Row(2), Padded("server"));
  EXPECT_FALSE(run.flow.MyTurn);
  EXPECT_TRUE(Installed(2));
}

TEST_F(LinkTest, ThePeersNameKeepsAtMostTenCharacters) {
  Open();
  run.flow.PlayerName = ShortString("Anna");
  // Twenty characters: the first ten are kept and the other ten dropped, with no error.
  PeerSends("Maximilian-Alexander\n");
  EXPECT_TRUE(ExchangeNames(run));
  EXPECT_EQ(Text(run.flow.PeerName), "Maximilian");
  EXPECT_EQ(Sent(), "Anna\n");
}

TEST_F(LinkTest, EscDuringTheNameExchangeClosesThePort) {
  Open();
  // An abandoned exchange must leave the old name in place.
  run.flow.PeerName = ShortString("Old");
  vm.keyboard.Tap(scan::kEsc);
  EXPECT_FALSE(ExchangeNames(run));
  EXPECT_FALSE(run.link.driver.ports[1].PortInstalled);
  EXPECT_EQ(Text(run.flow.PeerName), "Old");
}

// A peer that sends a byte every few milliseconds and never ends its line:
// the set-up still hears ESC within a key slice or two of its release.
TEST_F(LinkTest, EscEndsTheSetUpAgainstAPeerThatNeverPauses) {
  for (const int gapMs : {1, 5, 9}) {
    SCOPED_TRACE(gapMs);
    // ESC closed the port in the previous round, so each round opens it again.
    Open();
    const Microseconds start = vm.clock.Now();
    // The trickle lasts nearly three seconds, far beyond the 150 ms allowed below, so the set-up
    // cannot pass by waiting for it to stop.
    for (int n = 1; n * gapMs < 3000; ++n) {
      vm.clock.Time().Schedule(start + std::chrono::milliseconds(n * gapMs), [this] { PeerSends("x"); });
    }
    vm.keyboard.Idle(20).Tap(scan::kEsc);
    EXPECT_FALSE(ExchangeNames(run));
    EXPECT_LT(vm.clock.Now() - start, 150ms);
    EXPECT_FALSE(run.link.driver.ports[1].PortInstalled);
    // The rest of the trickle passes before the next round.
    vm.clock.Pause(3100);
    // Bytes received before the port closed are still in its ring and would start the next round's
    // line.
    FlushCOM(run, 0);
  }
}

std::size_t Cell(int x, int y, int z) { return static_cast<std::size_t>(CellIndex(x, y, z)); }

TEST_F(LinkTest, TheClientTakesTheServersPlanesAndAcknowledgesEach) {
  Open();
  run.link.OwnRole = ShortString("client");
  // Starting from a grid full of ships shows that the transfer also clears cells, including those
  // a short line does not reach.
  run.cube.ShipGrid.fill(kShip);
  std::string wire;
  // Byte k of a plane is the cell x = k % 10, y = k / 10. The 50 ones of plane 1 therefore fill y
  // 0 to 4, ending at (9, 4), and cell (0, 5) is cleared.
  for (int z = 0; z < kCubeEdge; ++z) {
    std::string plane(100, '\0');
    if (z == 0) plane[23] = 1;                                // x 3, y 2
    if (z == 1) plane = std::string(50, '\x01');              // a short line
    if (z == 2) plane.replace(0, 4, std::string("\x02\x31\xFF\x01", 4));  // only a 1 is a ship
    wire += plane + "\n";
  }
  // These 960 bytes exceed the 511 a ring can hold. They fit only because the cable spaces them
  // out while TransferLayout reads; Arrive would lose the rest.
  PeerSends(wire);
  const std::uint64_t revision = vm.screen.Revision();
  EXPECT_TRUE(TransferLayout(run));

  int ships = 0;
  for (const std::uint8_t cell : run.cube.ShipGrid) {
    EXPECT_TRUE(cell == kNoShip || cell == kShip);
    // A ship counts as 1, so the sum is the number of ships.
    ships += cell;
  }
  EXPECT_EQ(ships, 1 + 50 + 1);
  EXPECT_EQ(run.cube.ShipGrid[Cell(3, 2, 0)], kShip);
  EXPECT_EQ(run.cube.ShipGrid[Cell(9, 4, 1)], kShip);
  EXPECT_EQ(run.cube.ShipGrid[Cell(0, 5, 1)], kNoShip);
  EXPECT_EQ(run.cube.ShipGrid[Cell(3, 0, 2)], kShip);
  EXPECT_EQ(Sent(), [] {
    std::string oks;
    for (int z = 0; z < kCubeEdge; ++z) oks += "OK\n";
    return oks;
  }());
  EXPECT_EQ(vm.screen.Revision(), revision) << "the client shows nothing";
}

TEST_F(LinkTest, TheServerSendsItsPlanesAndListsTheAcknowledgedOnes) {
  Open();
  run.link.OwnRole = ShortString("server");
  run.cube.ShipGrid[Cell(3, 2, 0)] = kShip;
  run.cube.ShipGrid[Cell(9, 9, 9)] = kShip;
  // Planes 2 and 9 get replies other than an exact OK. The transfer goes on regardless and still
  // returns true.
  PeerSends("OK\nOK\nNO\nOK\nOK\nOK\nOK\nOK\nOK\nok\n");
  EXPECT_TRUE(TransferLayout(run));

  const std::string sent = Sent();
  ASSERT_EQ(sent.size(), 10u * 101u);
  for (int z = 0; z < kCubeEdge; ++z) {
    const std::string plane = sent.substr(static_cast<std::size_t>(z) * 101, 101);
    EXPECT_EQ(plane[100], '\n');
    for (int k = 0; k < 100; ++k) {
      EXPECT_EQ(plane[static_cast<std::size_t>(k)], run.cube.ShipGrid[Cell(k % 10, k / 10, z)]);
    }
  }
  // Literal positions and values, independent of the loop above: x 3, y 2 is byte 23, and the last
  // cell is byte 99 of plane 9.
  EXPECT_EQ(sent[23], 1);
  EXPECT_EQ(sent[9 * 101 + 99], 1);
  for (int z = 0; z < kCubeEdge; ++z) {
    const bool acknowledged = z != 2 && z != 9;
    // Plane z has row z + 3, and a plane without its OK leaves that row blank.
    EXPECT_EQ(vm.Row(z + 3), Padded(acknowledged ? "Ebene " + std::to_string(z) + ": OK!" : ""))
        << z;
  }
}

TEST_F(LinkTest, EscDuringTheLayoutTransferClosesThePort) {
  Open();
  run.link.OwnRole = ShortString("client");
  // Only one plane arrives, so it is acknowledged and ESC meets the wait for the second.
  PeerSends(std::string(100, '\0') + "\n");
  vm.keyboard.Idle(500).Tap(scan::kEsc);
  EXPECT_FALSE(TransferLayout(run));
  EXPECT_FALSE(run.link.driver.ports[1].PortInstalled);
  EXPECT_EQ(Sent(), "OK\n");
}

}  // namespace
}  // namespace astrion
