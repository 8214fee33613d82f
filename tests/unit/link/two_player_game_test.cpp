// Two whole runs of the program in one process, joined by a virtual cable.
#include <array>
#include <initializer_list>
#include <thread>
#include <vector>

#include "flow/game_banners.h"
#include "link/status_messages.h"
#include "link_fixture.h"
#include "unit/flow/whole_run_fixture.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;

// One machine: its platform, with a clock that keeps the screen of every long
// pause (the banners), and how its run ended.
struct LinkedMachine {
  explicit LinkedMachine(testing::VirtualTime& time) : vm(&time) {
    vm.keys.SetPatience(std::chrono::minutes(2));
    // A full table that any won game of this test enters.
    astrion::Run seed{vm.platform};
    for (HofEntry& entry : seed.hof.HallOfFame) {
      entry.HofName = Cp437("Platzhalter");
      entry.HofMoves = 500;
      entry.HofProgress = 50;
      entry.HofDate = Cp437("01.01.1995");
    }
    SaveHallOfFame(seed);
  }

  bool Shows(int column, int row, std::string_view cp437) const {
    return vm.Text(column, row, static_cast<int>(cp437.size())) == cp437;
  }
  // The script's next step waits for this text and keeps the screen it saw.
  testing::VirtualPlayer& When(int column, int row, const ShortString& text,
                                  VideoMemory* keep = nullptr) {
    return keys.When([this, column, row, text, keep] {
      if (!Shows(column, row, text.View())) return false;
      if (keep != nullptr) *keep = vm.screen;
      return true;
    });
  }
  void HideShips(std::initializer_list<std::array<int, 3>> cells) {
    for (const auto& cell : cells) {
      for (const int digit : cell) vm.random.scripted.push_back(digit);
    }
  }

  testing::VirtualMachine vm;
  testing::VirtualPlayer& keys = vm.keys;
  SnapshotClock clock{vm.clock, vm.screen};
  Platform platform = PlatformOf(vm.platform, clock);
  ProgramEnd end{-1, {}};
  std::string failure;
};

constexpr ShortString kMenu = Cp437("<F5> Hall of Fame");
constexpr ShortString kNamePrompt = Cp437("Ihr Name?: ");
constexpr ShortString kServerQuestion = Cp437("Ist dieser Rechner der Server (J/N)? ");
constexpr ShortString kPortQuestion = Cp437("Über welchen ComPort");
constexpr ShortString kYourTurn = Cp437("Du bist dran!");
constexpr ShortString kHallOfFame = Cp437("Hall of Fame");

struct Field {
  char key;
  std::int16_t value;
  friend bool operator==(const Field&, const Field&) = default;
};

// The status fields among the bytes one machine wrote, after `skip` lines.
std::vector<Field> StatusFields(const std::vector<std::uint8_t>& sent, int skip) {
  std::size_t at = 0;
  for (int line = 0; line < skip && at < sent.size(); ++at) line += sent[at] == '\n' ? 1 : 0;
  std::vector<Field> fields;
  ShortString batch;
  const auto flush = [&] {
    FieldScanner scanner(batch);
    ShortString key;
    ShortString value;
    while (scanner.Next(key, value)) {
      fields.push_back({static_cast<char>(key[0]), FieldNumber(value)});
    }
    batch.Clear();
  };
  for (; at < sent.size(); ++at) {
    batch.Append(sent[at]);
    if (batch.Full()) flush();
  }
  flush();
  return fields;
}

class TwoPlayerTest : public ::testing::Test {
 protected:
  TwoPlayerTest() {
    server.vm.serial.Attach(1, &cable.A());
    client.vm.serial.Attach(1, &cable.B());
  }

  static void EnterNameAndStart(LinkedMachine& m, std::string_view name) {
    m.When(27, 21, kMenu).Tap(scan::kF4);
    m.When(1, 1, kNamePrompt).Type(std::string(name) + "\r");
    m.When(27, 21, kMenu).Tap(scan::kF2);
  }
  // Answers the two questions; the port key waits until `portAt` on the
  // shared clock, so that the client listens before the server sends.
  static void AnswerSetUp(LinkedMachine& m, ScanCode role, Microseconds portAt) {
    m.When(1, 1, kServerQuestion).Tap(role);
    m.When(1, 2, kPortQuestion);
    m.keys.When([&m, portAt] { return m.vm.clock.Now() >= portAt; }).Tap(scan::kDigit1);
  }
  static void LeaveToTheEnd(LinkedMachine& m, VideoMemory* hallOfFame = nullptr) {
    m.When(34, 1, kHallOfFame, hallOfFame).Tap(scan::kEsc);
    m.When(27, 21, kMenu).Tap(scan::kEsc);
  }

  void RunBoth() {
    const auto play = [](LinkedMachine& m, testing::CableEnd& end) {
      try {
        m.end = RunProgram(m.platform);
      } catch (const std::exception& e) {
        m.failure = e.what();
      }
      end.StopReceiving();
      m.vm.Leave();
    };
    std::thread serverRun(play, std::ref(server), std::ref(cable.A()));
    std::thread clientRun(play, std::ref(client), std::ref(cable.B()));
    serverRun.join();
    clientRun.join();
    EXPECT_EQ(server.failure, "");
    EXPECT_EQ(client.failure, "");
    EXPECT_EQ(server.end.exitCode, 0);
    EXPECT_EQ(client.end.exitCode, 0);
    EXPECT_TRUE(server.keys.Finished());
    EXPECT_TRUE(client.keys.Finished());
  }

  testing::VirtualTime time;
  LinkedMachine server{time};
  LinkedMachine client{time};
  testing::VirtualCable cable{time};
};

TEST_F(TwoPlayerTest, AGameWonByTheServerAfterTurnsPassedBothWays) {
  // Only the server's layout counts; the client's own lies elsewhere.
  server.HideShips({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0},
                    {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0},
                    {4, 1, 0}});
  client.HideShips({{0, 9, 9}, {1, 9, 9}, {2, 9, 9}, {3, 9, 9}, {4, 9, 9}, {5, 9, 9}, {6, 9, 9},
                    {7, 9, 9}, {8, 9, 9}, {9, 9, 9}, {0, 8, 9}, {1, 8, 9}, {2, 8, 9}, {3, 8, 9},
                    {4, 8, 9}});
  EnterNameAndStart(server, "Sven");
  EnterNameAndStart(client, "Clara");
  AnswerSetUp(client, scan::kN, 60s);
  AnswerSetUp(server, scan::kJ, 61s);

  VideoMemory serverStart;
  VideoMemory clientStart;
  VideoMemory clientTurn;
  VideoMemory serverTurnAgain;
  // The server finds a ship and keeps the turn, then misses and passes it.
  server.When(1, 22, kYourTurn, &serverStart).Tap(scan::kCtrl);
  server.keys.Tap(scan::kDown, true).Tap(scan::kDown, true).Tap(scan::kCtrl);
  // Not its turn now: a marker still goes out.
  server.When(1, 22, Cp437("Clara ist am Zug!")).Tap(scan::kRight, true).Tap(scan::kAlt);
  // The screen is kept a key later: the fields after the turn are still
  // on their way when it passes.
  server.When(1, 22, kYourTurn).Tap(scan::kUp, true);
  server.When(1, 22, kYourTurn, &serverTurnAgain).Tap(scan::kUp, true);
  server.keys.Tap(scan::kCtrl);
  for (int x = 2; x <= 9; ++x) server.keys.Tap(scan::kRight, true).Tap(scan::kCtrl);
  server.keys.Tap(scan::kDown, true);
  for (int x = 8; x >= 4; --x) server.keys.Tap(scan::kLeft, true);
  server.keys.Tap(scan::kCtrl);
  for (int x = 3; x >= 0; --x) server.keys.Tap(scan::kLeft, true).Tap(scan::kCtrl);
  VideoMemory serverHallOfFame;
  LeaveToTheEnd(server, &serverHallOfFame);

  // The client waits, then finds two of the server's ships, sets a marker in
  // its own turn and misses.
  client.When(1, 22, Cp437("Sven ist am Zug!"), &clientStart).Tap(scan::kCtrl);
  client.When(1, 22, kYourTurn, &clientTurn).Tap(scan::kCtrl);
  client.keys.Tap(scan::kRight, true).Tap(scan::kCtrl);
  client.keys.Tap(scan::kPageUp, true).Tap(scan::kAlt).Tap(scan::kPageDown, true);
  client.keys.Tap(scan::kDown, true).Tap(scan::kDown, true).Tap(scan::kCtrl);
  VideoMemory clientHallOfFame;
  LeaveToTheEnd(client, &clientHallOfFame);

  RunBoth();

  // The set-up: roles, names, layout and its acknowledgements on the wire.
  const std::string serverWire(cable.A().sent.begin(), cable.A().sent.end());
  const std::string clientWire(cable.B().sent.begin(), cable.B().sent.end());
  std::string layout;
  for (int z = 0; z < kCubeEdge; ++z) {
    std::string plane(100, '\0');
    if (z == 0) {
      for (int k = 0; k < 15; ++k) plane[static_cast<std::size_t>(k)] = 1;
    }
    layout += plane + "\n";
  }
  EXPECT_EQ(serverWire.substr(0, 12 + layout.size()), "server\nSven\n" + layout);
  std::string acknowledgements;
  for (int z = 0; z < kCubeEdge; ++z) acknowledgements += "OK\n";
  EXPECT_EQ(clientWire.substr(0, 13 + acknowledgements.size()),
            "client\nClara\n" + acknowledgements);

  // Turns: kept after a find, passed after a miss; markers in either turn.
  const std::vector<Field> serverFields = StatusFields(cable.A().sent, 12);
  ASSERT_GE(serverFields.size(), 11u);
  EXPECT_EQ(serverFields[0], (Field{'U', 0}));
  EXPECT_EQ(serverFields[1], (Field{'R', 1}));
  EXPECT_EQ(serverFields[3], (Field{'Z', 1}));
  EXPECT_EQ(serverFields[4], (Field{'U', 1}));
  EXPECT_EQ(serverFields[7], (Field{'Z', 2}));
  EXPECT_EQ(serverFields[8].key, 'R') << "the marker status has no turn";
  EXPECT_EQ(serverFields[10], (Field{'Z', 2}));
  ASSERT_EQ(serverFields.size(), 11u + 14u * 4u);
  for (std::size_t probe = 0; probe < 14; ++probe) {
    const std::size_t at = 11 + probe * 4;
    EXPECT_EQ(serverFields[at], (Field{'U', 0}));
    EXPECT_EQ(serverFields[at + 1], (Field{'R', static_cast<std::int16_t>(probe + 2)}));
  }
  const std::vector<Field> clientFields = StatusFields(cable.B().sent, 12);
  ASSERT_EQ(clientFields.size(), 15u);
  EXPECT_EQ(clientFields[0], (Field{'U', 0}));
  EXPECT_EQ(clientFields[1], (Field{'R', 1}));
  EXPECT_EQ(clientFields[5], (Field{'R', 2}));
  EXPECT_EQ(clientFields[8].key, 'R');
  EXPECT_EQ(clientFields[11], (Field{'U', 1}));
  EXPECT_EQ(clientFields[14], (Field{'Z', 3}));

  // What each screen showed of the other.
  EXPECT_EQ(TextOf(serverStart, 1, 20, 22), "Clara (Raumschiffe): 0");
  EXPECT_EQ(TextOf(clientStart, 1, 20, 21), "Sven (Raumschiffe): 0");
  EXPECT_EQ(TextOf(clientTurn, 1, 20, 21), "Sven (Raumschiffe): 1");
  EXPECT_EQ(TextOf(clientTurn, 40, 20, 18), "Sven (Suchz\x81ge): 2");
  EXPECT_EQ(TextOf(serverTurnAgain, 1, 20, 22), "Clara (Raumschiffe): 2");
  EXPECT_EQ(TextOf(serverTurnAgain, 40, 20, 19), "Clara (Suchz\x81ge): 3");

  // The end: victory here, defeat there, and both rank the server's game.
  ASSERT_EQ(server.clock.longPauses.size(), 4u) << "role, layout, game set-up, victory";
  EXPECT_EQ(TextOf(server.clock.longPauses[3], kVictoryBanner.column, kVictoryBanner.firstRow, 25),
            kVictoryBanner.rows[0]);
  ASSERT_EQ(client.clock.longPauses.size(), 4u) << "role, layout, game set-up, defeat";
  const VideoMemory& defeat = client.clock.longPauses[3];
  EXPECT_EQ(TextOf(defeat, kDefeatBanner.column, kDefeatBanner.firstRow, 57), kDefeatBanner.rows[0]);
  EXPECT_EQ(server.vm.ReadFile("astrion.hit").substr(0, 10), "Sven\r\n16\r\n");
  EXPECT_EQ(client.vm.ReadFile("astrion.hit").substr(0, 10), "Sven\r\n16\r\n");
  EXPECT_EQ(TextOf(clientHallOfFame, 25, 4, 4), "Sven");
}

bool AnyRowStarts(const VideoMemory& screen, std::string_view text) {
  for (int row = 1; row <= VideoMemory::kRows; ++row) {
    if (TextOf(screen, 1, row, static_cast<int>(text.size())) == text) return true;
  }
  return false;
}

TEST_F(TwoPlayerTest, WhenBothMachinesServeEachKeepsItsOwnLayoutAndTheTurn) {
  server.HideShips({{0, 0, 0}});
  client.HideShips({{0, 9, 9}});
  EnterNameAndStart(server, "Anna");
  EnterNameAndStart(client, "Bert");
  // Both ports open at the same moment, so neither role line is lost.
  AnswerSetUp(server, scan::kJ, 60s);
  AnswerSetUp(client, scan::kJ, 60s);
  VideoMemory annaGame;
  VideoMemory bertGame;
  server.When(1, 22, kYourTurn, &annaGame).Tap(scan::kCtrl).Tap(scan::kEsc);
  client.When(1, 22, kYourTurn, &bertGame).Tap(scan::kCtrl).Tap(scan::kEsc);
  LeaveToTheEnd(server);
  LeaveToTheEnd(client);

  RunBoth();

  for (LinkedMachine* m : {&server, &client}) {
    ASSERT_EQ(m->clock.longPauses.size(), 2u) << "only the pauses after the layout";
    for (const VideoMemory& screen : m->clock.longPauses) {
      EXPECT_FALSE(AnyRowStarts(screen, "Verbindung steht!"));
      EXPECT_FALSE(AnyRowStarts(screen, "Ebene"));
    }
  }
  const std::string annaWire(cable.A().sent.begin(), cable.A().sent.end());
  const std::string bertWire(cable.B().sent.begin(), cable.B().sent.end());
  EXPECT_EQ(annaWire.substr(0, 12), "server\nAnna\n");
  EXPECT_EQ(bertWire.substr(0, 12), "server\nBert\n");
  EXPECT_EQ(TextOf(annaGame, 1, 20, 21), "Bert (Raumschiffe): 0");
  EXPECT_EQ(TextOf(bertGame, 1, 20, 21), "Anna (Raumschiffe): 0");
  // Each probed its own first ship cell: a find only where its own layout has one.
  const std::vector<Field> annaFields = StatusFields(cable.A().sent, 12);
  const std::vector<Field> bertFields = StatusFields(cable.B().sent, 12);
  ASSERT_EQ(annaFields.size(), 4u);
  ASSERT_EQ(bertFields.size(), 4u);
  EXPECT_EQ(annaFields[1], (Field{'R', 1}));
  EXPECT_EQ(bertFields[1], (Field{'R', 0}));
}

// A line to a machine that never answers; it counts how often it was opened.
class SilentLine final : public ByteTransport {
 public:
  void Configure() override {}
  void StartReceiving(std::function<void(std::uint8_t)>) override { ++starts; }
  void StopReceiving() override { ++stops; }
  bool Send(std::uint8_t byte, Microseconds) override {
    sent.push_back(static_cast<char>(byte));
    return true;
  }
  int starts = 0;
  int stops = 0;
  std::string sent;
};

TEST(LeavingTheSetUpTest, EscEndsTheWaitForAPeerAndThePortQuestionWithoutPorts) {
  testing::VirtualTime time;
  LinkedMachine machine{time};
  SilentLine line;
  constexpr ShortString kNoPorts = Cp437("Über welchen ComPort verläuft die Verbindung (1-0)? ");
  VideoMemory noPorts;
  machine.When(27, 21, kMenu).Tap(scan::kF4);
  machine.When(1, 1, kNamePrompt).Type("Anna\r");
  // Twice with a port: the server waits for a client that never answers.
  for (int game = 0; game < 2; ++game) {
    machine.When(27, 21, kMenu).Tap(scan::kF3);
    machine.When(1, 1, kServerQuestion).Tap(scan::kJ);
    machine.When(1, 2, kPortQuestion).Tap(scan::kDigit1);
    machine.When(1, 1, Cp437("Suche Verbindung!")).Idle(10'000).Tap(scan::kEsc);
  }
  // Then without any port: no number is taken, ESC leaves.
  machine.keys.When([&machine] {
    if (!machine.Shows(27, 21, kMenu.View())) return false;
    machine.vm.serial.Attach(1, nullptr);
    return true;
  });
  machine.keys.Tap(scan::kF2);
  machine.When(1, 1, kServerQuestion).Tap(scan::kN);
  machine.When(1, 2, kNoPorts, &noPorts).Tap(scan::kDigit1).Tap(scan::kEnd).Tap(scan::kEsc);
  machine.When(27, 21, kMenu).Tap(scan::kEsc);
  machine.vm.serial.Attach(1, &line);

  const ProgramEnd end = RunProgram(machine.platform);

  EXPECT_EQ(end.exitCode, 0);
  EXPECT_TRUE(machine.keys.Finished());
  EXPECT_EQ(line.starts, 2);
  EXPECT_EQ(line.stops, 2) << "each set-up left with ESC closed its port";
  EXPECT_EQ(line.sent, "server\nserver\n");
  EXPECT_EQ(TextOf(noPorts, 1, 1, 35), std::string(Cp437("Client muß zuerst gestartet werden!").View()));
}

}  // namespace
}  // namespace astrion
