// The native program against the page in one room, through Debian's
// mosquitto on 127.0.0.1: the program plays the server in a terminal, the
// page the client in headless chromium (tests/web/room_peer.mjs). The web
// stage runs it with the built page; without one it is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "cube_search.h"
#include "hall_of_fame_file.h"
#include "broker_listener.h"
#include "platform/host/room_code.h"
#include "program_screens.h"
#include "room_support.h"

namespace astrion::e2e {
namespace {

// The page's side, a child process whose stdin takes the cell it probes.
class PagePeer {
 public:
  PagePeer(const std::string& script, const std::string& folder, const std::string& code, const std::string& broker) {
    const std::string command = "exec node '" + script + "' '" + folder + "' '" + code + "' '" + broker + "'";
    pipe_ = ::popen(command.c_str(), "w");
  }
  ~PagePeer() { Finish(); }
  PagePeer(const PagePeer&) = delete;
  PagePeer& operator=(const PagePeer&) = delete;

  bool Started() const { return pipe_ != nullptr; }
  void Probe(CellAt at) {
    std::fprintf(pipe_, "%d %d %d\n", at.x, at.y, at.z);
    std::fflush(pipe_);
  }
  // The peer's exit status; -1 when it did not end normally.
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

TEST(PageAgainstNative, AWholeGameThroughTheRoom) {
  const char* folder = std::getenv("ASTRION_PAGE_FOLDER");
  const char* script = std::getenv("ASTRION_PAGE_PEER");
  if (folder == nullptr || script == nullptr) GTEST_SKIP() << "run by the web stage, with the built page";
  LocalBroker broker;
  BrokerListener listener(broker.Port());
  const std::string code = RoomCodeText(FreshRoomSecret());
  Terminal server(Options().Arguments(RoomArguments(code, broker.Url())));
  const std::vector<int> table = HallOfFameMoves(server.Folder() / "astrion.hit");
  ASSERT_TRUE(WaitForMenu(server, kFirstMenu));
  ASSERT_TRUE(EnterName(server, "Sven"));
  PagePeer peer(script, folder, code, broker.WebSocketUrl());
  ASSERT_TRUE(peer.Started());

  // The server answers first: the room holds its lines until the page is there.
  ASSERT_TRUE(AnswerSetUp(server, "j"));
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

}  // namespace
}  // namespace astrion::e2e
