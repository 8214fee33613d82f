// Two real programs joined as two players: over a pseudo-terminal pair that
// stands for the null-modem cable, and over TCP on the loopback interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "cube_search.h"
#include "hall_of_fame_file.h"
#include "program_screens.h"

namespace astrion::e2e {
namespace {

// Both at the menu with a name, the client waiting for the server first.
void Connect(Terminal& client, Terminal& server) {
  ASSERT_TRUE(WaitForMenu(client, kFirstMenu));
  ASSERT_TRUE(WaitForMenu(server, kFirstMenu));
  ASSERT_TRUE(EnterName(client, "Klara"));
  ASSERT_TRUE(EnterName(server, "Sven"));

  // An ASSERT that fails in here leaves only this lambda, and Connect goes on; the failure still
  // reaches the caller, which wraps Connect in ASSERT_NO_FATAL_FAILURE.
  const auto answer = [](Terminal& t, const char* role) {
    t.Tap(Key::kF2);
    ASSERT_TRUE(WaitForText(t, 1, 1, "Ist dieser Rechner der Server (J/N)? "));
    t.Type(role);
    ASSERT_TRUE(WaitForText(t, 1, 1, "Client muß zuerst gestartet werden!"));
    ASSERT_TRUE(WaitForText(t, 2, 1, "Über welchen ComPort verläuft die Verbindung (1-1)? "));
    t.Type("1");
  };
  answer(client, "n");
  // The server answers only once the client is seen waiting, the order that the set-up asks for.
  ASSERT_TRUE(WaitForText(client, 1, 1, "Suche Verbindung!"));
  answer(server, "j");

  ASSERT_TRUE(WaitForText(server, 1, 1, "Verbindung steht!"));
  EXPECT_EQ(server.Text(2, 1, 7), "client ");
  ASSERT_TRUE(WaitForText(client, 1, 1, "Verbindung steht!"));
  EXPECT_EQ(client.Text(2, 1, 7), "server ");
  // Plane z reports on row 3 + z, so row 12 is the last; the rows above it are then read without
  // waiting.
  ASSERT_TRUE(WaitForText(server, 12, 1, "Ebene 9: OK!", 15s));
  for (int z = 0; z < 10; ++z) EXPECT_EQ(server.Text(3 + z, 1, 12), "Ebene " + std::to_string(z) + ": OK!");
  EXPECT_EQ(client.Text(3), std::string(80, ' ')) << "the client shows nothing of the transfer";

  ASSERT_TRUE(client.WaitFor([&] { return GameScreenShown(client); })) << client.Dump();
  ASSERT_TRUE(server.WaitFor([&] { return GameScreenShown(server); })) << server.Dump();
  EXPECT_EQ(server.Text(22, 1, 22), "Du bist dran!         ");
  EXPECT_EQ(server.Text(20, 40, 19), "Klara (Suchzüge): 0");
  EXPECT_EQ(client.Text(22, 1, 16), "Sven ist am Zug!");
  EXPECT_EQ(client.Text(20, 1, 21), "Sven (Raumschiffe): 0");
  EXPECT_EQ(client.Text(20, 40, 18), "Sven (Suchzüge): 0");
  EXPECT_EQ(client.Text(21, 40, 22), "Sven (Fortschritt): 0%");
}

// The server's hidden layout as it went over the cable: its ten plane lines.
std::array<bool, 1000> LayoutOnTheWire(const std::string& fromServer) {
  std::array<bool, 1000> ships{};
  std::stringstream lines(fromServer);
  int z = 0;
  for (std::string line; z < 10 && std::getline(lines, line);) {
    // A plane is a line of 100 bytes, each 0 or 1; any other line is skipped. The set is built
    // with its length because a plain literal would end at the zero byte.
    if (line.size() != 100 || line.find_first_not_of(std::string("\0\1", 2)) != std::string::npos) continue;
    for (std::size_t k = 0; k < 100; ++k) {
      // The byte's place gives x and y, the count of planes so far gives z: k = 37 in the third
      // plane is x 7, y 3, z 2.
      if (line[k] == 1) ships[static_cast<std::size_t>(CellAt{static_cast<int>(k % 10), static_cast<int>(k / 10), z}.Index())] = true;
    }
    ++z;
  }
  return ships;
}

// Probes the cell under the cursor and waits for its result.
::testing::AssertionResult Probe(Terminal& t, CellAt at, int* result) {
  // Enter acts at the program's cursor, and the cell passed in only says where to look, so the two
  // must agree. A cell probed before would end the wait at once with its old result.
  t.Tap(Key::kEnter);
  const Place p = InView0(at);
  if (!t.WaitFor([&] { return t.At(p.column, p.row).glyph != U'.' && t.At(p.column, p.row).glyph != U'☼'; }, 10s) ||
      !IsProbeResult(t.At(p.column, p.row).glyph)) {
    return ::testing::AssertionFailure() << "no probe result; the screen:\n" << t.Dump();
  }
  *result = ResultOf(t.At(p.column, p.row).glyph);
  return ::testing::AssertionSuccess();
}

// The cable keeps what each side sent, so the test reads the server's layout from it and knows
// where a probe will hit or miss. That lets it play a whole game with a known number of moves.
TEST(TwoPlayersOverPtyPair, LayoutTurnsAndAWinRankedOnBothMachines) {
  PtyCable cable;
  Terminal client(Options().Arguments({"--mute", "--com1", cable.EndA()}));
  Terminal server(Options().Arguments({"--mute", "--com1", cable.EndB()}));
  // Read before the game, as the rank of the result is worked out against the table without it.
  const std::vector<int> table = HallOfFameMoves(server.Folder() / "astrion.hit");
  ASSERT_NO_FATAL_FAILURE(Connect(client, server));

  const std::array<bool, 1000> ships = LayoutOnTheWire(cable.FromB());
  std::vector<CellAt> shipCells, emptyCells;
  for (int i = 0; i < 1000; ++i) (ships[static_cast<std::size_t>(i)] ? shipCells : emptyCells).push_back(CellAt::Of(i));
  ASSERT_EQ(shipCells.size(), 15u) << "the layout did not go over the cable as ten planes";
  // The nearest ship first, then always the nearest one left: short ways.
  for (std::size_t i = 0; i < shipCells.size(); ++i) {
    // Each round sorts only the ships from i on by their distance from the one before, so those
    // already chosen keep their places.
    const CellAt from = i == 0 ? CellAt{0, 0, 0} : shipCells[i - 1];
    std::sort(shipCells.begin() + static_cast<std::ptrdiff_t>(i), shipCells.end(),
              [&](CellAt a, CellAt b) { return Distance(from, a) < Distance(from, b); });
  }

  // The server misses: its probe reaches the client, and so does the turn.
  CubeSearch serverSees;
  CellAt serverCursor{0, 0, 0}, clientCursor{0, 0, 0};
  int result = 0;
  // An empty cell is a sure miss, and a miss is what passes the turn.
  ASSERT_TRUE(MoveTo(server, serverCursor, emptyCells.front(), true));
  ASSERT_TRUE(Probe(server, serverCursor, &result));
  // serverSees repeats what the server has learned; the progress expected here and in the ranking
  // is computed from it.
  serverSees.Record(serverCursor, result);
  ASSERT_TRUE(WaitForText(client, 20, 40, "Sven (Suchzüge): 1 ", 5s));
  ASSERT_TRUE(WaitForText(client, 22, 1, "Du bist dran!         "));
  ASSERT_TRUE(WaitForText(server, 22, 1, "Klara ist am Zug!"));
  EXPECT_TRUE(WaitForText(client, 21, 40, "Sven (Fortschritt): " + std::to_string(ProgressOf(serverSees.Known())) + "%"));

  // The client searches the server's layout: a ship there is found, and
  // the client keeps the turn; its miss after that passes it back.
  ASSERT_TRUE(MoveTo(client, clientCursor, shipCells.front(), true));
  if (!Probe(client, clientCursor, &result)) {
    // Waiting for what never comes lets both programs run on and their output be read, so that the
    // dumps show where they got stuck.
    client.WaitFor([] { return false; }, 10s);
    server.WaitFor([] { return false; }, 100ms);
    std::string out = client.Output();
    FAIL() << client.Dump() << server.Dump() << cable.FromA().size() << " " << cable.FromB().size() << "\n"
           << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  }
  EXPECT_EQ(result, CubeSearch::kFoundShip);
  ASSERT_TRUE(WaitForText(server, 20, 1, "Klara (Raumschiffe): 1"));
  EXPECT_EQ(client.Text(22, 1, 13), "Du bist dran!");
  // The neighbour on the left, or on the right where x is 0 and the left one would lie outside the
  // cube.
  const CellAt clientMiss = clientCursor.x > 0 ? CellAt{clientCursor.x - 1, clientCursor.y, clientCursor.z}
                                               : CellAt{clientCursor.x + 1, clientCursor.y, clientCursor.z};
  ASSERT_FALSE(ships[static_cast<std::size_t>(clientMiss.Index())]) << "two ships side by side; pick another";
  ASSERT_TRUE(MoveTo(client, clientCursor, clientMiss, true));
  ASSERT_TRUE(Probe(client, clientCursor, &result));
  EXPECT_NE(result, CubeSearch::kFoundShip);
  ASSERT_TRUE(WaitForText(server, 22, 1, "Du bist dran!"));
  ASSERT_TRUE(WaitForText(server, 20, 40, "Klara (Suchzüge): 2 "));

  // The server finds every ship in a row, keeping the turn after each find.
  const auto victory = [&] { return server.Text(9, 27, 25) == "*****  *  *****  *****  *"; };
  for (std::size_t i = 0; i < shipCells.size(); ++i) {
    ASSERT_TRUE(MoveTo(server, serverCursor, shipCells[i], true));
    server.Tap(Key::kEnter);
    serverSees.Record(serverCursor, CubeSearch::kFoundShip);
    // The last find ends the game, so the banner is awaited instead of the counter.
    if (i + 1 == shipCells.size()) break;
    // The blank after the number keeps 1 from matching 10 to 14.
    ASSERT_TRUE(WaitForText(server, 18, 1, "gefundene Raumschiffe: " + std::to_string(i + 1) + " ", 10s));
    EXPECT_EQ(server.Text(22, 1, 13), "Du bist dran!");
  }
  // One miss and fifteen finds.
  const int moves = 16;
  ASSERT_TRUE(server.WaitFor(victory, 10s)) << server.Dump();
  ASSERT_TRUE(client.WaitFor([&] { return client.Text(9, 11, 57) == "*   *  *****  ****   *       ***   ****   *****  *   *  *"; }, 10s))
      << client.Dump();

  // Both machines enter the server's result, the client under the peer's name.
  const int progress = ProgressOf(serverSees.Known());
  const int position = RankOf(table, moves);
  const std::string row = HallOfFameRow(position, "Sven", moves, progress, Today());
  for (Terminal* t : {&server, &client}) {
    ASSERT_TRUE(WaitForText(*t, 1, 17, kHallOfFameTitle));
    ASSERT_TRUE(WaitForText(*t, position + 3, 19, row));
    EXPECT_TRUE(t->At(25, position + 3).blink);
    const auto lines = FileLines(t->Folder() / "astrion.hit");
    ASSERT_EQ(lines.size(), 81u);
    EXPECT_EQ(lines[static_cast<std::size_t>(4 * position - 4)], "Sven");
    t->Tap(Key::kEsc);
    ASSERT_TRUE(WaitForMenu(*t));
  }
  EXPECT_EQ(client.Text(20, 49, 7), "[Klara]") << "the peer's win leaves the own name";
  for (Terminal* t : {&server, &client}) {
    t->Tap(Key::kEsc);
    EXPECT_EQ(t->WaitForExit(5s), 0);
  }
}

TEST(TwoPlayersOverTcp, ConnectAndSeeTheServersProbe) {
  const int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  Terminal client(Options().Kind(TerminalKind::kKitty).Arguments({"--mute", "--com1", "listen:127.0.0.1:" + std::to_string(port)}));
  Terminal server(Options().Arguments({"--mute", "--com1", "tcp:127.0.0.1:" + std::to_string(port)}));
  ASSERT_NO_FATAL_FAILURE(Connect(client, server));

  int result = 0;
  // No cable records the layout here, so the probe may hit or miss; both outcomes are checked
  // below. The cursor starts on this cell, so no move is needed.
  ASSERT_TRUE(Probe(server, {0, 0, 0}, &result));
  ASSERT_TRUE(WaitForText(client, 20, 40, "Sven (Suchzüge): 1 ", 5s));
  if (result == CubeSearch::kFoundShip) {
    EXPECT_TRUE(WaitForText(client, 20, 1, "Sven (Raumschiffe): 1"));
    EXPECT_EQ(client.Text(22, 1, 16), "Sven ist am Zug!");
  } else {
    EXPECT_TRUE(WaitForText(client, 22, 1, "Du bist dran!"));
  }

  // Each leaves on its own: no banner, no ranking, the menu, the farewell.
  for (Terminal* t : {&client, &server}) {
    // The client goes first, and the server must still react to its own ESC afterwards.
    t->Tap(Key::kEsc);
    ASSERT_TRUE(WaitForText(*t, 1, 17, kHallOfFameTitle));
    // A new entry would blink in one of these twenty rows, as the winner's does after a full game.
    for (int row = 4; row <= 23; ++row) EXPECT_FALSE(t->At(25, row).blink) << "row " << row;
    t->Tap(Key::kEsc);
    ASSERT_TRUE(WaitForMenu(*t));
    t->Tap(Key::kEsc);
    EXPECT_EQ(t->WaitForExit(5s), 0);
    ExpectModesRestored(*t);
  }
}

}  // namespace
}  // namespace astrion::e2e
