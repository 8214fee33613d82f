// Figures of the real game against a peer that does not play fair, over TCP
// on loopback: how soon ESC ends the game while the peer keeps sending (a
// trickle of fields, a flood), the CPU a flood costs, and two games in one
// folder that end at the same moment.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "figures.h"
#include "keys.h"
#include "pty_process.h"
#include "support/endless_sender.h"
#include "support/loopback_port.h"
#include "terminal_figures.h"

namespace astrion::bench {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kEscRounds = 8;
constexpr int kTrickleRounds = 5;
// 20 MB/s.
constexpr std::size_t kFloodBytesPerMicrosecond = 20;
constexpr int kRaceTrials = 10;

// The server's end of a two-player set-up, played by the benchmark: the game
// (the client) calls it over TCP.
class ScriptedServer {
 public:
  ScriptedServer() {
    listener_ = testing::ListenOnLoopback(1, port_);
  }
  ~ScriptedServer() {
    if (peer_ >= 0) close(peer_);
    close(listener_);
  }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string Device() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

  // Takes the game's call.
  bool Accept() {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 20'000) <= 0) return false;
    if (peer_ >= 0) close(peer_);
    peer_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer_ < 0) return false;
    const int on = 1;
    setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
  }

  // Role words, names and ten empty planes; true once the game has them all.
  bool SetUp(const std::string& name) {
    if (!Accept()) return false;
    std::string line;
    if (!Send("server\n") || !ReadLine(line) || line != "client") return false;
    if (!ReadLine(line) || !Send(name + "\n")) return false;  // the game's name, then ours
    for (int plane = 0; plane < 10; ++plane) {
      if (!Send(std::string(100, '\0') + "\n") || !ReadLine(line) || line != "OK") return false;
    }
    return true;
  }

  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

 private:
  bool ReadLine(std::string& line) {
    line.clear();
    for (;;) {
      pollfd readable{peer_, POLLIN, 0};
      if (poll(&readable, 1, 20'000) <= 0) return false;
      char byte = 0;
      if (recv(peer_, &byte, 1, 0) != 1) return false;
      if (byte == '\n') return true;
      line.push_back(byte);
    }
  }

  int listener_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

// A game in `folder` that the benchmark's server has taken into a two-player
// game; false when the game screen did not come.
bool StartGameAgainst(PtyProcess& game, ScriptedServer& server, const std::string& peerName) {
  if (game.WaitFor("<ESC> Ende", 0, seconds(15)) == std::string::npos) return false;
  game.Send(keys::kF4);
  game.Drain(milliseconds(100));
  game.Send("Spieler\r");
  game.Drain(milliseconds(100));
  game.Send(keys::kF2);
  if (game.WaitFor("(J/N)", 0, seconds(2)) == std::string::npos) return false;
  game.Send("n");
  game.Drain(milliseconds(100));
  const std::size_t from = game.Output().size();
  game.Send("1");
  std::atomic<bool> ready{false};
  std::thread setUp([&] { ready = server.SetUp(peerName); });
  const std::size_t shown = game.WaitFor("V1.04", from, seconds(20));
  setUp.join();
  return ready && shown != std::string::npos;
}

// Sends fields until stopped: one every 30 ms (a trickle) or 20 MB/s (a flood).
testing::EndlessSender Sending(ScriptedServer& server, bool flood) {
  if (flood) {
    std::string burst;
    while (burst.size() < 65536) burst += "#Z*7\xF5";
    return testing::EndlessSender([&server, burst, start = Clock::now(), sent = std::size_t{0}]() mutable {
      if (!server.Send(burst)) return false;
      sent += burst.size();
      std::this_thread::sleep_until(start + std::chrono::microseconds(sent / kFloodBytesPerMicrosecond));
      return true;
    });
  }
  return testing::EndlessSender([&server, n = 1]() mutable {
    if (!server.Send("#Z*" + std::to_string(n++ % 900 + 1) + "\xF5")) return false;
    std::this_thread::sleep_for(milliseconds(30));
    return true;
  });
}

// Time from ESC to the hall of fame while the peer sends; the CPU share of
// the game over the 2 s before ESC. Negative when the game did not get there.
double EscWhilePeerSends(const Options& options, bool flood, bool kitty, double& cpuShare) {
  const std::string folder = MakeGameFolder(options.dataFile);
  ScriptedServer server;
  double escMs = -1;
  {
    PtyProcess game(options.binary, {"--mute", "--com1", server.Device()}, folder, kitty);
    if (StartGameAgainst(game, server, "Flut")) {
      const auto sender = Sending(server, flood);
      const auto cpuBefore = game.CpuTime();
      const auto start = Clock::now();
      game.Drain(milliseconds(2000));
      cpuShare = 100.0 * std::chrono::duration<double>(game.CpuTime() - cpuBefore).count() /
                 std::chrono::duration<double>(Clock::now() - start).count();
      const std::size_t from = game.Output().size();
      const auto sent = Clock::now();
      // A kitty terminal reports the press and the release; a legacy one sends
      // a lone ESC, told from a sequence by the 25 ms after it.
      game.Send(kitty ? "\x1b[27u\x1b[27;1:3u" : keys::kEsc);
      const std::size_t shown = game.WaitFor("Hall of Fame", from, seconds(30));
      if (shown != std::string::npos) escMs = Milliseconds(game.ArrivalOf(shown - 1) - sent);
    }
  }
  std::filesystem::remove_all(folder);
  return escMs;
}

void MeasureEsc(const Options& options, bool flood, bool kitty) {
  const std::string what = std::string(flood ? "a flood" : "a trickle") + (kitty ? ", kitty" : ", legacy");
  std::vector<double> times;
  std::vector<double> cpu;
  for (int round = 0; round < kEscRounds; ++round) {
    double share = 0;
    const double ms = EscWhilePeerSends(options, flood, kitty, share);
    if (ms >= 0) times.push_back(ms);
    cpu.push_back(share);
  }
  const bool all = times.size() == kEscRounds;
  const double median = all ? Quantile(times, 0.5) : -1;
  const double worst = all ? Quantile(times, 1.0) : -1;
  Report("ESC to hall of fame during " + what + " (median)",
         all ? Format("%.1f ms", median) : "not reached", "< 100 ms", all && median < 100.0);
  Report("ESC to hall of fame during " + what + " (worst of " + std::to_string(kEscRounds) + ")",
         all ? Format("%.1f ms", worst) : "not reached", "< 100 ms", all && worst < 100.0);
  if (flood && !kitty) {
    const double share = Quantile(cpu, 0.5);
    Report("CPU of the game during a 20 MB/s flood (median)", Format("%.2f %% of a core", share), "< 15 %",
           share < 15.0);
  }
}

// ESC in the set-up's wait for the role line while the peer sends a byte
// every `gapMs` and never a line end: the time to the menu, per round.
std::vector<double> EscAgainstSetUpTrickle(const Options& options, int gapMs) {
  const std::string folder = MakeGameFolder(options.dataFile);
  std::vector<double> times;
  {
    ScriptedServer server;
    PtyProcess game(options.binary, {"--mute", "--com1", server.Device()}, folder);
    if (game.WaitFor("<ESC> Ende", 0, seconds(15)) != std::string::npos) {
      game.Send(keys::kF4);
      game.Drain(milliseconds(100));
      game.Send("Spieler\r");
      game.Drain(milliseconds(200));
      for (int round = 0; round < kTrickleRounds; ++round) {
        game.Send(keys::kF2);
        if (game.WaitFor("(J/N)", game.Output().size(), seconds(2)) == std::string::npos) break;
        game.Send("n");
        game.Drain(milliseconds(100));
        game.Send("1");
        if (!server.Accept()) break;
        std::atomic<bool> stop{false};
        std::thread trickle([&] {
          while (!stop && server.Send("x")) std::this_thread::sleep_for(milliseconds(gapMs));
        });
        game.Drain(milliseconds(300));
        const std::size_t from = game.Output().size();
        const auto sent = Clock::now();
        game.Send(keys::kEsc);
        const std::size_t shown = game.WaitFor("<ESC> Ende", from, seconds(20));
        stop = true;
        trickle.join();
        if (shown == std::string::npos) break;
        times.push_back(Milliseconds(game.ArrivalOf(shown - 1) - sent));
        game.Drain(milliseconds(200));
      }
    }
  }
  std::filesystem::remove_all(folder);
  return times;
}

void MeasureSetUpTrickles(const Options& options) {
  for (const int gapMs : {1, 5, 9}) {
    const std::vector<double> times = EscAgainstSetUpTrickle(options, gapMs);
    const bool all = times.size() == kTrickleRounds;
    const double worst = all ? Quantile(times, 1.0) : -1;
    Report("ESC to menu in the set-up, a byte every " + std::to_string(gapMs) + " ms (worst of " +
               std::to_string(kTrickleRounds) + ")",
           all ? Format("%.1f ms", worst) : "not reached", "< 100 ms", all && worst < 100.0);
  }
}

// The game listens and sits in the menu; a peer calls again and again and
// sends 20 MB/s whenever a call is taken. The game's CPU share meanwhile.
void MeasureFloodInTheMenu(const Options& options) {
  const std::string folder = MakeGameFolder(options.dataFile);
  // A port that was free a moment ago.
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  double share = -1;
  {
    PtyProcess game(options.binary, {"--mute", "--com1", "listen:127.0.0.1:" + std::to_string(ntohs(address.sin_port))},
                    folder);
    bool inMenu = game.WaitFor("<ESC> Ende", 0, seconds(15)) != std::string::npos;
    if (inMenu) {
      // A set-up left at once: the listener is bound from then on.
      game.Send(keys::kF4);
      game.Drain(milliseconds(100));
      game.Send("Spieler\r");
      game.Drain(milliseconds(200));
      game.Send(keys::kF2);
      game.Drain(milliseconds(200));
      game.Send("n");
      game.Drain(milliseconds(100));
      game.Send("1");
      game.Drain(milliseconds(200));
      const std::size_t from = game.Output().size();
      game.Send(keys::kEsc);
      inMenu = game.WaitFor("<ESC> Ende", from, seconds(5)) != std::string::npos;
    }
    if (inMenu) {
      std::atomic<bool> stop{false};
      std::thread flooder([&] {
        const std::string burst(65536, '#');
        while (!stop) {
          const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
          if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const auto start = Clock::now();
            std::size_t sent = 0;
            while (!stop && send(fd, burst.data(), burst.size(), MSG_NOSIGNAL) > 0) {
              sent += burst.size();
              std::this_thread::sleep_until(start + std::chrono::microseconds(sent / kFloodBytesPerMicrosecond));
            }
          }
          close(fd);
          std::this_thread::sleep_for(milliseconds(1));
        }
      });
      game.Drain(milliseconds(500));
      const auto cpuBefore = game.CpuTime();
      const auto start = Clock::now();
      game.Drain(milliseconds(3000));
      share = 100.0 * std::chrono::duration<double>(game.CpuTime() - cpuBefore).count() /
              std::chrono::duration<double>(Clock::now() - start).count();
      stop = true;
      flooder.join();
    }
  }
  std::filesystem::remove_all(folder);
  Report("CPU of the game in the menu, a peer flooding its listener", share < 0 ? "not reached" : Format("%.2f %% of a core", share),
         "< 15 %", share >= 0 && share < 15.0);
}

// A hall of fame of 4 GiB (sparse): start to the manipulation message.
void MeasureHugeHallOfFame(const Options& options) {
  const std::string folder = MakeGameFolder(options.dataFile);
  {
    std::ofstream huge(std::filesystem::path(folder) / "astrion.hit", std::ios::binary | std::ios::trunc);
    huge.seekp(std::streamoff{4} << 30);
    huge.put('\n');
  }
  double ms = -1;
  {
    PtyProcess game(options.binary, {"--mute"}, folder);
    const std::size_t shown = game.WaitFor("manipuliert", 0, seconds(60));
    if (shown != std::string::npos) ms = Milliseconds(game.ArrivalOf(shown - 1) - game.Started());
  }
  std::filesystem::remove_all(folder);
  Report("start to the refusal of a 4 GiB hall of fame", ms < 0 ? "not reached" : Format("%.1f ms", ms), "< 100 ms",
         ms >= 0 && ms < 100.0);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two games in one folder lose to their peers at the same moment; true when
// both peers' results reached the file.
bool RaceTrial(const Options& options) {
  const std::string folder = MakeGameFolder(options.dataFile);
  bool bothKept = false;
  {
    ScriptedServer serverA;
    ScriptedServer serverB;
    PtyProcess gameA(options.binary, {"--mute", "--com1", serverA.Device()}, folder);
    PtyProcess gameB(options.binary, {"--mute", "--com1", serverB.Device()}, folder);
    bool startedA = false;
    std::thread startA([&] { startedA = StartGameAgainst(gameA, serverA, "SiegerA"); });
    const bool startedB = StartGameAgainst(gameB, serverB, "SiegerB");
    startA.join();
    if (startedA && startedB) {
      const std::size_t fromA = gameA.Output().size();
      const std::size_t fromB = gameB.Output().size();
      serverA.Send("#Z*50\xF5#F*60\xF5#R*15\xF5");
      serverB.Send("#Z*51\xF5#F*60\xF5#R*15\xF5");
      std::thread waitA([&] { gameA.WaitFor("Hall of Fame", fromA, seconds(15)); });
      gameB.WaitFor("Hall of Fame", fromB, seconds(15));
      waitA.join();
      const std::string table = ReadAll(std::filesystem::path(folder) / "astrion.hit");
      bothKept = table.find("SiegerA\r\n50\r\n") != std::string::npos &&
                 table.find("SiegerB\r\n51\r\n") != std::string::npos;
    }
  }
  std::filesystem::remove_all(folder);
  return bothKept;
}

}  // namespace

void MeasureHostilePeer(const Options& options) {
  for (const bool kitty : {false, true}) {
    MeasureEsc(options, false, kitty);
    MeasureEsc(options, true, kitty);
  }
  MeasureSetUpTrickles(options);
  MeasureFloodInTheMenu(options);
  MeasureHugeHallOfFame(options);
}

void MeasureRace(const Options& options) {
  int kept = 0;
  for (int trial = 0; trial < kRaceTrials; ++trial) kept += RaceTrial(options) ? 1 : 0;
  Report("two games ending together in one folder: both results kept",
         std::to_string(kept) + " of " + std::to_string(kRaceTrials) + " trials", "every trial",
         kept == kRaceTrials);
}

}  // namespace astrion::bench
