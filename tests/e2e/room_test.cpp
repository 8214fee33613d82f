// Two real programs meeting in a room, through Debian's mosquitto on
// 127.0.0.1; a listener on every topic sees what the broker sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "cube_search.h"
#include "hall_of_fame_file.h"
#include "hostile_broker.h"
#include "broker_listener.h"
#include "platform/host/room_code.h"
#include "program_screens.h"
#include "room_support.h"

namespace astrion::e2e {
namespace {

// Both at the menu with a name; the client answers first, the server after,
// unless `serverFirst`.
void Connect(Terminal& client, Terminal& server, bool serverFirst = false, Millis transfer = 15s) {
  ASSERT_TRUE(WaitForMenu(client, kFirstMenu));
  ASSERT_TRUE(WaitForMenu(server, kFirstMenu));
  // When a test connects the same terminals twice, the name may already stand in the menu; it is
  // typed only when it is missing.
  if (client.Text(20, 49, 7) != "[Klara]") {
    ASSERT_TRUE(EnterName(client, "Klara"));
  }
  if (server.Text(20, 49, 6) != "[Sven]") {
    ASSERT_TRUE(EnterName(server, "Sven"));
  }
  if (serverFirst) {
    ASSERT_TRUE(AnswerSetUp(server, "j"));
    ASSERT_TRUE(WaitForText(server, 1, 1, "Suche Verbindung!"));
    // The condition is never true, so this is a plain one-second pause in which the server
    // searches alone before the client joins.
    server.WaitFor([] { return false; }, 1s);
    ASSERT_TRUE(AnswerSetUp(client, "n"));
  } else {
    ASSERT_TRUE(AnswerSetUp(client, "n"));
    ASSERT_TRUE(WaitForText(client, 1, 1, "Suche Verbindung!"));
    ASSERT_TRUE(AnswerSetUp(server, "j"));
  }
  ASSERT_TRUE(WaitForText(server, 1, 1, "Verbindung steht!"));
  ASSERT_TRUE(WaitForText(client, 2, 1, "server "));
  ASSERT_TRUE(WaitForText(server, 12, 1, "Ebene 9: OK!", transfer));
  ASSERT_TRUE(client.WaitFor([&] { return GameScreenShown(client); })) << client.Dump();
  ASSERT_TRUE(server.WaitFor([&] { return GameScreenShown(server); })) << server.Dump();
  EXPECT_EQ(server.Text(22, 1, 22), "Du bist dran!         ");
  EXPECT_EQ(client.Text(22, 1, 16), "Sven ist am Zug!");
}

::testing::AssertionResult Probe(Terminal& t, CellAt at, int* result) {
  // Enter probes wherever the program's cursor stands; `at` only says where to read the result, so
  // the caller must have moved the cursor there first. On a timeout `*result` stays as it was.
  t.Tap(Key::kEnter);
  const Place p = InView0(at);
  if (!t.WaitFor([&] { return IsProbeResult(t.At(p.column, p.row).glyph); }, 10s)) {
    return ::testing::AssertionFailure() << "no probe result; the screen:\n" << t.Dump();
  }
  *result = ResultOf(t.At(p.column, p.row).glyph);
  return ::testing::AssertionSuccess();
}

// The server finds every ship, the nearest first; both rank its win.
void ServerWins(Terminal& server, Terminal& client, std::vector<CellAt> ships, CellAt serverCursor, int movesSoFar,
                const std::vector<int>& table) {
  CubeSearch sees;
  ASSERT_TRUE(FindEveryShip(server, serverCursor, ships, sees));
  ASSERT_TRUE(server.WaitFor([&] { return server.Text(9, 27, 25) == "*****  *  *****  *****  *"; }, 10s)) << server.Dump();
  ASSERT_TRUE(client.WaitFor([&] { return client.Text(9, 11, 9) == "*   *  **"; }, 10s)) << client.Dump();
  // Each probe is taken to hit, one move per ship: after 1 miss, 15 ships make 1 + 15 = 16 moves.
  const int moves = movesSoFar + static_cast<int>(ships.size());
  // `table` is the ranking before the win. Both programs are expected to give the same place, so
  // both must start from the same hall of fame.
  const int position = RankOf(table, moves);
  for (Terminal* t : {&server, &client}) {
    ASSERT_TRUE(WaitForText(*t, 1, 17, kHallOfFameTitle));
    ASSERT_TRUE(WaitForText(*t, position + 3, 19, HallOfFameRow(position, "Sven", moves, ProgressOf(sees.Known() + movesSoFar), Today()).substr(0, 20)));
    // Places count from 1 and an entry takes four lines in the file, name first: place 1 is at
    // index 0, place 3 at index 8.
    EXPECT_EQ(FileLines(t->Folder() / "astrion.hit")[static_cast<std::size_t>(4 * position - 4)], "Sven");
    t->Tap(Key::kEsc);
    ASSERT_TRUE(WaitForMenu(*t));
    t->Tap(Key::kEsc);
    EXPECT_EQ(t->WaitForExit(5s), 0);
  }
}

// Needles must be ASCII: where char is signed, a byte from 0x80 up is negative and never equals
// its uint8_t.
bool Contains(const std::vector<std::uint8_t>& haystack, std::string_view needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The game is played to the win before the broker's messages are searched, so that set-up, probes
// and figures are all covered. The third program, started in mid-game, must be turned away without
// disturbing the two.
TEST(TwoPlayersInARoom, AWholeGameThroughTheBrokerWhichSeesNoCodeNameOrLayout) {
  LocalBroker broker;
  // The listener has to be there before the programs: the layout is read from what it heard, and a
  // missed set-up would leave no planes.
  BrokerListener listener(broker.Port());
  const std::string code = RoomCodeText(FreshRoomSecret());
  Terminal client(Options().Arguments(RoomArguments(code, broker.Url())));
  Terminal server(Options().Kind(TerminalKind::kKitty).Arguments(RoomArguments(code, broker.Url())));
  // Read now, because the win is going to change this file.
  const std::vector<int> table = HallOfFameMoves(server.Folder() / "astrion.hit");
  ASSERT_NO_FATAL_FAILURE(Connect(client, server));
  {
    Terminal third(Options().Arguments(RoomArguments(code, broker.Url())));
    EXPECT_EQ(third.WaitForExit(10s), 69);
    EXPECT_NE(third.ErrorOutput().find("the room is full"), std::string::npos) << third.ErrorOutput();
  }

  const auto planes = PlaneLines(ServerStream(listener, code));
  ASSERT_EQ(planes.size(), 10u) << "the layout, opened with the code";
  const std::vector<CellAt> ships = CellsIn(planes, true);
  const std::vector<CellAt> empty = CellsIn(planes, false);
  ASSERT_EQ(ships.size(), 15u);

  // A miss each way: the probe, the turn and the figures cross the room.
  CellAt serverCursor{0, 0, 0}, clientCursor{0, 0, 0};
  int result = 0;
  // Both players search the one cube that the server laid out, so the first and the last empty
  // cell give two different misses.
  ASSERT_TRUE(MoveTo(server, serverCursor, empty.front(), true));
  ASSERT_TRUE(Probe(server, serverCursor, &result));
  // The blank after the 1 belongs to the check: without it 10 to 19 would match too.
  ASSERT_TRUE(WaitForText(client, 20, 40, "Sven (Suchzüge): 1 ", 5s));
  ASSERT_TRUE(WaitForText(client, 22, 1, "Du bist dran!"));
  ASSERT_TRUE(MoveTo(client, clientCursor, empty.back(), true));
  ASSERT_TRUE(Probe(client, clientCursor, &result));
  ASSERT_TRUE(WaitForText(server, 20, 40, "Klara (Suchzüge): 1 ", 5s));
  ASSERT_TRUE(WaitForText(server, 22, 1, "Du bist dran!"));
  ASSERT_NO_FATAL_FAILURE(ServerWins(server, client, ships, serverCursor, 1, table));

  RoomStreams streams;
  // Called for `streams` alone; the returned text is not needed. Both programs have exited by now,
  // so they send nothing more.
  ServerStream(listener, code, &streams);
  EXPECT_FALSE(streams.gap);
  EXPECT_FALSE(streams.copiesDiffer);
  const auto carried = listener.Messages();
  // With no messages the loop below would pass without checking anything.
  ASSERT_GT(carried.size(), 20u);
  std::string joined = code;
  std::erase(joined, '-');
  for (const Carried& m : carried) {
    const std::vector<std::uint8_t> topic(m.topic.begin(), m.topic.end());
    for (const auto* bytes : {&topic, &m.payload}) {
      for (const std::string_view secret : {std::string_view(code), std::string_view(joined), std::string_view("Sven"),
                                            std::string_view("Klara"), std::string_view("server\n")}) {
        EXPECT_FALSE(Contains(*bytes, secret)) << secret << " seen on the broker";
      }
      // Half a plane with a ship in it: a plane split over two chunks leaves half of it in one, and runs of
      // zeros alone also occur in the 42-byte frame headers.
      for (const std::string& plane : planes) {
        // When a plane's 100 bytes are split in two, one part has at least 50. Split after 30, the
        // second part holds bytes 30 to 99 and with them the window from 30 to 79; the 51 starts
        // from 0 to 50 cover every such split.
        for (std::size_t start = 0; start + 50 <= plane.size(); ++start) {
          // The view is made before the substr: std::string's own substr returns a temporary, and
          // `half` would outlive the bytes it points to.
          const std::string_view half = std::string_view(plane).substr(start, 50);
          if (half.find('\x01') != std::string_view::npos) {
            EXPECT_FALSE(Contains(*bytes, half)) << "a plane seen on the broker";
          }
        }
      }
    }
  }
}

TEST(TwoPlayersInARoom, TheBrokerStoppedForTwentySecondsMidGameLosesNothing) {
  LocalBroker broker;
  BrokerListener listener(broker.Port());
  const std::string code = RoomCodeText(FreshRoomSecret());
  Terminal client(Options().Arguments(RoomArguments(code, broker.Url())));
  Terminal server(Options().Arguments(RoomArguments(code, broker.Url())));
  const std::vector<int> table = HallOfFameMoves(server.Folder() / "astrion.hit");
  ASSERT_NO_FATAL_FAILURE(Connect(client, server));
  const auto planes = PlaneLines(ServerStream(listener, code));
  ASSERT_EQ(planes.size(), 10u);
  const std::vector<CellAt> ships = CellsIn(planes, true);
  const std::vector<CellAt> empty = CellsIn(planes, false);

  CellAt serverCursor{0, 0, 0}, clientCursor{0, 0, 0};
  int result = 0;
  ASSERT_TRUE(MoveTo(server, serverCursor, empty.front(), true));
  ASSERT_TRUE(Probe(server, serverCursor, &result));
  ASSERT_TRUE(WaitForText(client, 22, 1, "Du bist dran!", 5s));

  // The client probes while the broker is away; its probe arrives after.
  broker.Stop();
  // The result appears with the broker stopped: the client has had the whole layout since the
  // set-up and needs no answer from the server to show it.
  ASSERT_TRUE(MoveTo(client, clientCursor, empty.back(), true));
  ASSERT_TRUE(Probe(client, clientCursor, &result));
  // Waits out the full 20 seconds; the result is false by design and therefore not asserted.
  server.WaitFor([] { return false; }, 20s);
  EXPECT_EQ(server.Text(22, 1, 17), "Klara ist am Zug!") << "nothing can cross while the broker is away";
  ASSERT_TRUE(broker.Start());
  ASSERT_TRUE(WaitForText(server, 20, 40, "Klara (Suchzüge): 1 ", 15s));
  ASSERT_TRUE(WaitForText(server, 22, 1, "Du bist dran!"));
  ASSERT_NO_FATAL_FAILURE(ServerWins(server, client, ships, serverCursor, 1, table));

  RoomStreams streams;
  ServerStream(listener, code, &streams);
  EXPECT_FALSE(streams.copiesDiffer) << "a chunk sent again held other bytes";
  // After the break both programs must go on with the session they had; a new one would add a
  // stream and take the count past 2.
  EXPECT_EQ(streams.streams.size(), 2u) << "one session each way";
}

// Two games through a broker that drops, doubles, holds back, damages and
// replays (the first game's messages too): the games see exactly what the
// peer did, and the second game's set-up works with the server first.
TEST(TwoPlayersInARoom, AHostileBrokerGetsNothingToTheGameThatThePeerDidNotSend) {
  HostileBroker broker;
  const std::string code = RoomCodeText(FreshRoomSecret());
  Terminal client(Options().Arguments(RoomArguments(code, broker.Url())));
  Terminal server(Options().Kind(TerminalKind::kKitty).Arguments(RoomArguments(code, broker.Url())));
  // What the broker loses is sent again a second later: waits are longer.
  ASSERT_NO_FATAL_FAILURE(Connect(client, server, false, 60s));
  int result = 0;
  // Whether this hits does not matter: only the count of moves has to cross, and the cursor starts
  // in this cell.
  ASSERT_TRUE(Probe(server, {0, 0, 0}, &result));
  ASSERT_TRUE(WaitForText(client, 20, 40, "Sven (Suchzüge): 1 ", 30s));
  for (Terminal* t : {&client, &server}) ASSERT_TRUE(LeaveToMenu(*t));
  // Taken once both have left: a stream that grew afterwards would no longer equal this copy, by
  // which the loop below tells the first game's stream from the second's.
  const std::vector<std::string> firstGame = ServerStreams(broker.Published(), code);
  ASSERT_EQ(firstGame.size(), 1u);

  ASSERT_NO_FATAL_FAILURE(Connect(client, server, true, 60s));
  std::vector<std::string> planes;
  for (const std::string& stream : ServerStreams(broker.Published(), code)) {
    if (stream != firstGame.front()) planes = PlaneLines(stream);
  }
  ASSERT_EQ(planes.size(), 10u);
  const std::vector<CellAt> ships = CellsIn(planes, true);
  const std::vector<CellAt> empty = CellsIn(planes, false);
  // The second game starts with the cursors back in the first cell.
  CellAt serverCursor{0, 0, 0}, clientCursor{0, 0, 0};
  // Server misses, client misses, server finds a ship: each figure crosses.
  ASSERT_TRUE(MoveTo(server, serverCursor, empty.front(), true));
  ASSERT_TRUE(Probe(server, serverCursor, &result));
  ASSERT_TRUE(WaitForText(client, 22, 1, "Du bist dran!", 30s));
  ASSERT_TRUE(MoveTo(client, clientCursor, empty.back(), true));
  ASSERT_TRUE(Probe(client, clientCursor, &result));
  ASSERT_TRUE(WaitForText(server, 22, 1, "Du bist dran!", 30s));
  // Not waited for: the count must already be on the screen when the turn changes.
  EXPECT_EQ(server.Text(20, 40, 20), "Klara (Suchzüge): 1 ");
  ASSERT_TRUE(MoveTo(server, serverCursor, ships.front(), true));
  ASSERT_TRUE(Probe(server, serverCursor, &result));
  EXPECT_EQ(result, CubeSearch::kFoundShip);
  ASSERT_TRUE(WaitForText(client, 20, 1, "Sven (Raumschiffe): 1", 30s));
  // A find counts as a move but, unlike a miss, keeps the turn: one miss and one find make 2, and
  // Sven is still to play.
  ASSERT_TRUE(WaitForText(client, 20, 40, "Sven (Suchzüge): 2 ", 30s));
  EXPECT_EQ(client.Text(22, 1, 16), "Sven ist am Zug!");
  EXPECT_EQ(client.Text(20, 1, 21), "Sven (Raumschiffe): 1");

  const HostileBroker::Mischief done = broker.Done();
  // If a kind of mischief never happened, the games above would have proved nothing about it.
  EXPECT_TRUE(done.EveryKind()) << done;
  for (Terminal* t : {&client, &server}) {
    ASSERT_TRUE(LeaveToMenu(*t));
    t->Tap(Key::kEsc);
    EXPECT_EQ(t->WaitForExit(5s), 0);
  }
}

TEST(Rooms, ABrokerThatCannotBeReachedIsSaidBeforeTheScreen) {
  const int port = FreeLoopbackPort();
  const std::string code = RoomCodeText(FreshRoomSecret());
  Terminal t(Options().Arguments({"--com1", "room:" + code, "--broker", "mqtt://127.0.0.1:" + std::to_string(port)}));
  EXPECT_EQ(t.WaitForExit(10s), 69);
  EXPECT_NE(t.ErrorOutput().find("broker cannot be reached (tried mqtt://127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << t.ErrorOutput();
  // ESC [2J is the terminal's clear-screen sequence; without it in the output, the program gave up
  // before it touched the screen.
  EXPECT_EQ(t.Output().find("\x1b[2J"), std::string::npos) << "no screen drawn";
}

}  // namespace
}  // namespace astrion::e2e
