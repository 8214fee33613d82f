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
#include "terminal_figures.h"

namespace astrion::bench {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kEscRounds = 8;
constexpr int kRaceTrials = 10;

// The server's end of a two-player set-up, played by the benchmark: the game
// (the client) calls it over TCP.
class ScriptedServer {
 public:
  ScriptedServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~ScriptedServer() {
    if (peer_ >= 0) close(peer_);
    close(listener_);
  }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string Device() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

  // Role words, names and ten empty planes; true once the game has them all.
  bool SetUp(const std::string& name) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 20'000) <= 0) return false;
    peer_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer_ < 0) return false;
    const int on = 1;
    setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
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

// Sends fields until stopped: one every 30 ms (a trickle) or as fast as the
// line takes them (a flood).
class EndlessSender {
 public:
  EndlessSender(ScriptedServer& server, bool flood) {
    thread_ = std::thread([this, &server, flood] {
      std::string burst;
      while (burst.size() < 65536) burst += "#Z*7\xF5";
      for (int n = 1; !stop_; ++n) {
        if (flood) {
          if (!server.Send(burst)) return;
        } else {
          if (!server.Send("#Z*" + std::to_string(n % 900 + 1) + "\xF5")) return;
          std::this_thread::sleep_for(milliseconds(30));
        }
      }
    });
  }
  ~EndlessSender() {
    stop_ = true;
    thread_.join();
  }
  EndlessSender(const EndlessSender&) = delete;
  EndlessSender& operator=(const EndlessSender&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Time from ESC to the hall of fame while the peer sends; the CPU share of
// the game over the 2 s before ESC. Negative when the game did not get there.
double EscWhilePeerSends(const Options& options, bool flood, bool kitty, double& cpuShare) {
  const std::string folder = MakeGameFolder(options.dataFile);
  ScriptedServer server;
  double escMs = -1;
  {
    PtyProcess game(options.binary, {"--mute", "--com1", server.Device()}, folder, kitty);
    if (StartGameAgainst(game, server, "Flut")) {
      EndlessSender sender(server, flood);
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
  if (flood && !kitty) Note("CPU of the game during a flood (median)", Format("%.0f %% of a core", Quantile(cpu, 0.5)));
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
}

void MeasureRace(const Options& options) {
  int kept = 0;
  for (int trial = 0; trial < kRaceTrials; ++trial) kept += RaceTrial(options) ? 1 : 0;
  Report("two games ending together in one folder: both results kept",
         std::to_string(kept) + " of " + std::to_string(kRaceTrials) + " trials", "every trial",
         kept == kRaceTrials);
}

}  // namespace astrion::bench
