// The native program against the page in one room: the program plays the
// server in a terminal, the page the client in headless chromium
// (tests/web/room_peer.mjs); through Debian's mosquitto on 127.0.0.1, and
// through a broker that misbehaves. The web stage runs them with the built
// page; without one they are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

#include "cube_search.h"
#include "hall_of_fame_file.h"
#include "broker_listener.h"
#include "hostile_broker.h"
#include "platform/host/room_code.h"
#include "program_screens.h"
#include "room_support.h"
#include "support/hex_text.h"

namespace astrion::e2e {
namespace {

// The server's layout in what a broker carried, when it carried one stream
// of the server's.
std::vector<std::string> ServerPlanes(const std::vector<Carried>& carried, const std::string& code) {
  const auto found = ServerStreams(carried, code);
  return found.size() != 1 ? std::vector<std::string>() : PlaneLines(found.front());
}

// The page's side, a child process that does what each line it is given
// says (tests/web/room_peer.mjs).
class PagePeer {
 public:
  PagePeer(const std::string& code, const std::string& broker) {
    const char* folder = std::getenv("ASTRION_PAGE_FOLDER");
    const char* script = std::getenv("ASTRION_PAGE_PEER");
    const std::string command = "exec node '" + std::string(script) + "' '" + folder + "' '" + code + "' '" + broker + "'";
    pipe_ = ::popen(command.c_str(), "w");
  }
  ~PagePeer() { Finish(); }
  PagePeer(const PagePeer&) = delete;
  PagePeer& operator=(const PagePeer&) = delete;

  bool Started() const { return pipe_ != nullptr; }
  void Do(const std::string& line) {
    std::fprintf(pipe_, "%s\n", line.c_str());
    std::fflush(pipe_);
  }
  void Probe(CellAt at) { Do("probe " + std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.z)); }
  // The peer's exit status once it has done every line; -1 when it did not
  // end normally.
  int Finish() {
    if (pipe_ == nullptr) return status_;
    const int status = ::pclose(pipe_);
    pipe_ = nullptr;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  FILE* pipe_ = nullptr;
  int status_ = -1;
};

bool PageBuilt() { return std::getenv("ASTRION_PAGE_FOLDER") != nullptr && std::getenv("ASTRION_PAGE_PEER") != nullptr; }

// What the page wrote with "report": its game's streams, its room's drops.
struct PageReport {
  std::string received, sent;
  int unreadable = -1, replayed = -1, foreign = -1, misordered = -1, errors = -1;
};

std::string TextFromHex(const std::string& hex) {
  const std::vector<std::uint8_t> bytes = FromHex(hex);
  return std::string(bytes.begin(), bytes.end());
}

PageReport ReadReport(const std::filesystem::path& path) {
  PageReport report;
  std::ifstream in(path);
  for (std::string name; in >> name;) {
    if (name == "received" || name == "sent") {
      std::string hex;
      // An empty stream leaves the rest of its line empty.
      if (in.peek() == ' ') in.get();
      if (in.peek() != '\n') in >> hex;
      (name == "received" ? report.received : report.sent) = TextFromHex(hex);
    } else if (name == "drops") {
      in >> report.unreadable >> report.replayed >> report.foreign >> report.misordered;
    } else if (name == "errors") {
      in >> report.errors;
    }
  }
  return report;
}

TEST(PageAgainstNative, AWholeGameThroughTheRoom) {
  if (!PageBuilt()) GTEST_SKIP() << "run by the web stage, with the built page";
  LocalBroker broker;
  BrokerListener listener(broker.Port());
  const std::string code = RoomCodeText(FreshRoomSecret());
  Terminal server(Options().Arguments(RoomArguments(code, broker.Url())));
  const std::vector<int> table = HallOfFameMoves(server.Folder() / "astrion.hit");
  ASSERT_TRUE(WaitForMenu(server, kFirstMenu));
  ASSERT_TRUE(EnterName(server, "Sven"));
  PagePeer peer(code, broker.WebSocketUrl());
  ASSERT_TRUE(peer.Started());

  // The server answers first: the room holds its lines until the page is there.
  ASSERT_TRUE(AnswerSetUp(server, "j"));
  peer.Do("answer");
  ASSERT_TRUE(WaitForText(server, 1, 1, "Verbindung steht!", 60s));
  ASSERT_TRUE(WaitForText(server, 12, 1, "Ebene 9: OK!", 20s));
  ASSERT_TRUE(server.WaitFor([&] { return GameScreenShown(server); }, 15s)) << server.Dump();

  const auto planes = PlaneLines(ServerStream(listener, code));
  ASSERT_EQ(planes.size(), 10u);
  const std::vector<CellAt> ships = CellsIn(planes, true);
  const std::vector<CellAt> empty = CellsIn(planes, false);
  ASSERT_EQ(ships.size(), 15u);

  // A miss each way.
  CellAt cursor{0, 0, 0};
  ASSERT_TRUE(MoveTo(server, cursor, empty.front(), true));
  server.Tap(Key::kEnter);
  peer.Probe(empty.back());
  // The page waits for its end while the server plays.
  peer.Do("lost");
  ASSERT_TRUE(WaitForText(server, 20, 40, "Klara (Suchzüge): 1 ", 60s));
  ASSERT_TRUE(WaitForText(server, 22, 1, "Du bist dran!"));

  // The server finds every ship, the nearest first.
  CubeSearch sees;
  sees.Record(empty.front(), 0);
  ASSERT_TRUE(FindEveryShip(server, cursor, ships, sees));
  ASSERT_TRUE(server.WaitFor([&] { return server.Text(9, 27, 25) == "*****  *  *****  *****  *"; }, 10s)) << server.Dump();
  const int moves = 1 + static_cast<int>(ships.size());
  const int position = RankOf(table, moves);
  ASSERT_TRUE(WaitForText(server, 1, 17, kHallOfFameTitle));
  ASSERT_TRUE(WaitForText(server, position + 3, 19, HallOfFameRow(position, "Sven", moves, ProgressOf(sees.Known() + 1), Today()).substr(0, 20)));
  server.Tap(Key::kEsc);
  ASSERT_TRUE(WaitForMenu(server));
  EXPECT_EQ(peer.Finish(), 0) << "the page's side failed; its steps are above";
  server.Tap(Key::kEsc);
  EXPECT_EQ(server.WaitForExit(5s), 0);
}

// The server answers the port question; the page answers after it, or
// before when `pageFirst`.
void BothAnswer(Terminal& server, PagePeer& peer, bool pageFirst) {
  if (pageFirst) peer.Do("answer");
  ASSERT_TRUE(AnswerSetUp(server, "j"));
  if (!pageFirst) {
    ASSERT_TRUE(WaitForText(server, 1, 1, "Suche Verbindung!"));
    peer.Do("answer");
  }
  // What the broker loses is sent again a second later: waits are longer.
  ASSERT_TRUE(WaitForText(server, 12, 1, "Ebene 9: OK!", 90s)) << server.Dump();
  ASSERT_TRUE(server.WaitFor([&] { return GameScreenShown(server); }, 30s)) << server.Dump();
}

// Both leave the game with ESC, to the hall of fame and the menu.
void BothLeave(Terminal& server, PagePeer& peer, const std::filesystem::path& report) {
  peer.Do("leave");
  server.Tap(Key::kEsc);
  ASSERT_TRUE(WaitForText(server, 1, 17, kHallOfFameTitle, 20s));
  server.Tap(Key::kEsc);
  ASSERT_TRUE(WaitForMenu(server));
  peer.Do("report " + report.string());
}

// Two games through a broker that drops, doubles, holds back, damages and
// replays messages (the first game's in the second): the page's game gets
// only what the program's game sent, in order, and the page counts what
// it dropped.
TEST(PageAgainstNative, AHostileBrokerGetsNothingToThePageThatTheProgramDidNotSend) {
  if (!PageBuilt()) GTEST_SKIP() << "run by the web stage, with the built page";
  HostileBroker broker;
  const std::string code = RoomCodeText(FreshRoomSecret());
  Terminal server(Options().Arguments(RoomArguments(code, broker.Url())));
  ASSERT_TRUE(WaitForMenu(server, kFirstMenu));
  ASSERT_TRUE(EnterName(server, "Sven"));
  PagePeer peer(code, broker.WebSocketUrl());
  ASSERT_TRUE(peer.Started());
  const std::array<std::filesystem::path, 2> reports{server.Folder() / "page-1", server.Folder() / "page-2"};

  // The first game: a probe each way, then both leave.
  ASSERT_NO_FATAL_FAILURE(BothAnswer(server, peer, true));
  const std::vector<std::string> firstPlanes = ServerPlanes(broker.Published(), code);
  ASSERT_EQ(firstPlanes.size(), 10u);
  const std::vector<CellAt> firstEmpty = CellsIn(firstPlanes, false);
  CellAt cursor{0, 0, 0};
  ASSERT_TRUE(MoveTo(server, cursor, firstEmpty.front(), true));
  server.Tap(Key::kEnter);
  peer.Probe(firstEmpty.back());
  ASSERT_TRUE(WaitForText(server, 20, 40, "Klara (Suchzüge): 1 ", 60s)) << server.Dump();
  ASSERT_NO_FATAL_FAILURE(BothLeave(server, peer, reports[0]));

  // The second game, the server first: a miss each way, then a find.
  const auto first = KeyedServerStreams(broker.Published(), code);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_NO_FATAL_FAILURE(BothAnswer(server, peer, false));
  cursor = {0, 0, 0};
  const auto second = KeyedServerStreams(broker.Published(), code);
  ASSERT_EQ(second.size(), 2u);
  const auto secondGame = std::find_if(second.begin(), second.end(), [&](const auto& stream) { return stream.first != first.front().first; });
  ASSERT_NE(secondGame, second.end());
  const std::vector<std::string> planes = PlaneLines(secondGame->second);
  ASSERT_EQ(planes.size(), 10u);
  const std::vector<CellAt> ships = CellsIn(planes, true);
  const std::vector<CellAt> empty = CellsIn(planes, false);
  ASSERT_TRUE(MoveTo(server, cursor, empty.front(), true));
  server.Tap(Key::kEnter);
  peer.Probe(empty.back());
  ASSERT_TRUE(WaitForText(server, 20, 40, "Klara (Suchzüge): 1 ", 60s)) << server.Dump();
  ASSERT_TRUE(WaitForText(server, 22, 1, "Du bist dran!", 30s));
  ASSERT_TRUE(MoveTo(server, cursor, ships.front(), true));
  server.Tap(Key::kEnter);
  ASSERT_TRUE(WaitForText(server, 18, 1, "gefundene Raumschiffe: 1 ", 10s));
  ASSERT_NO_FATAL_FAILURE(BothLeave(server, peer, reports[1]));
  ASSERT_EQ(peer.Finish(), 0) << "the page's side failed; its steps are above";

  // Each game's stream as the page's game received it is the start of the
  // one the server sent to it, as published: nothing forged, changed, lost
  // in between, repeated or from the other game.
  const auto streams = KeyedServerStreams(broker.Published(), code);
  ASSERT_EQ(streams.size(), 2u);
  PageReport total;
  std::array<std::ptrdiff_t, 2> matched{-1, -1};
  for (std::size_t game = 0; game < 2; ++game) {
    const PageReport report = ReadReport(reports[game]);
    // Sessions' ids are random: a game's stream is found by what it holds.
    const auto matching = std::find_if(streams.begin(), streams.end(), [&](const auto& stream) {
      return !report.received.empty() && stream.second.starts_with(report.received);
    });
    ASSERT_TRUE(matching != streams.end()) << "game " << game + 1 << ": the page received what the server never sent";
    matched[game] = matching - streams.begin();
    EXPECT_EQ(PlaneLines(report.received).size(), 10u) << "game " << game + 1 << ": the layout did not arrive whole";
    EXPECT_EQ(report.errors, 0) << "game " << game + 1;
    total = report;  // the counts run on over the page's visit
  }
  EXPECT_NE(matched[0], matched[1]) << "both games received the same game's stream";
  EXPECT_GT(total.unreadable, 0) << "damaged messages were not counted";
  EXPECT_GT(total.replayed, 0) << "repeated messages were not counted";
  EXPECT_GT(total.foreign, 0) << "messages of other sessions were not counted";
  const HostileBroker::Mischief done = broker.Done();
  EXPECT_TRUE(done.EveryKind()) << done;
  server.Tap(Key::kEsc);
  EXPECT_EQ(server.WaitForExit(5s), 0);
}

}  // namespace
}  // namespace astrion::e2e
