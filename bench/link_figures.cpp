// Figures of two real games joined over TCP on loopback and over a pty pair
// standing for the null-modem cable: CPU while they wait, and the time from
// one machine's probe to the other machine's screen.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "figures.h"
#include "keys.h"
#include "link_pair.h"
#include "pty_process.h"
#include "terminal_figures.h"

namespace astrion::bench {

namespace {

constexpr std::string_view kFrameEnd = "\x1b[?2026l";

// Two pseudo-terminals whose master sides are joined, so that what one game
// writes to its device reaches the other: a null-modem cable.
class PtyCable {
 public:
  PtyCable() {
    for (Side& side : sides_) {
      char name[128];
      if (openpty(&side.master, &side.slave, name, nullptr, nullptr) != 0) return;
      side.path = name;
      fcntl(side.master, F_SETFL, fcntl(side.master, F_GETFL) | O_NONBLOCK);
    }
    relay_ = std::thread([this] { Relay(); });
  }
  ~PtyCable() {
    stop_ = true;
    if (relay_.joinable()) relay_.join();
    for (Side& side : sides_) {
      close(side.master);
      close(side.slave);
    }
  }
  const std::string& PathA() const { return sides_[0].path; }
  const std::string& PathB() const { return sides_[1].path; }

 private:
  struct Side {
    int master = -1;
    int slave = -1;
    std::string path;
  };

  void Relay() {
    while (!stop_) {
      pollfd fds[2] = {{sides_[0].master, POLLIN, 0}, {sides_[1].master, POLLIN, 0}};
      if (poll(fds, 2, 20) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        char buffer[4096];
        const ssize_t n = read(sides_[i].master, buffer, sizeof buffer);
        if (n > 0) (void)!write(sides_[1 - i].master, buffer, static_cast<std::size_t>(n));
      }
    }
  }

  Side sides_[2];
  std::thread relay_;
  std::atomic<bool> stop_{false};
};

double CpuShare(PtyProcess& a, PtyProcess& b, double& shareB) {
  const auto beforeA = a.CpuTime();
  const auto beforeB = b.CpuTime();
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(3)) {
    a.Drain(std::chrono::milliseconds(50));
    b.Drain(std::chrono::milliseconds(50));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  shareB = 100.0 * std::chrono::duration<double>(b.CpuTime() - beforeB).count() / seconds;
  return 100.0 * std::chrono::duration<double>(a.CpuTime() - beforeA).count() / seconds;
}

}  // namespace

bool EnterName(PtyProcess& game, std::string_view name) {
  if (game.WaitFor("<ESC> Ende", 0, std::chrono::seconds(15)) == std::string::npos) return false;
  game.Send(keys::kF4);
  game.Drain(std::chrono::milliseconds(100));
  game.Send(name);
  game.Send("\r");
  game.Drain(std::chrono::milliseconds(100));
  return true;
}

void AnswerSetUp(PtyProcess& game, std::string_view role) {
  const std::size_t from = game.Output().size();
  game.Send(keys::kF2);
  game.WaitFor("(J/N)", from, std::chrono::seconds(2));
  game.Send(role);
  game.WaitFor("(1-1)", from, std::chrono::seconds(2));
  game.Send("1");
}

namespace {

// The cells of the first plane one after another, row by row and each row
// the other way round, so that every probe finds an unprobed cell.
class PlaneWalk {
 public:
  // The key that moves the cursor on to the next cell.
  std::string_view Step() {
    const bool rightwards = row_ % 2 == 0;
    if (rightwards ? column_ < 9 : column_ > 0) {
      column_ += rightwards ? 1 : -1;
      return rightwards ? keys::kRight : keys::kLeft;
    }
    ++row_;
    return keys::kDown;
  }

 private:
  int column_ = 0;
  int row_ = 0;
};

// Probes on `prober` after moving on by `walk` and returns how long after its
// screen showed the probe the other screen showed the peer's new figures;
// negative when none came (the peer held the turn).
double ProbeLatency(PtyProcess& prober, PlaneWalk& walk, PtyProcess& watcher) {
  watcher.Drain(std::chrono::milliseconds(50));
  // A pass of the two-player loop lasts a read bound, so the move's frame may
  // come late; it must be in before the probe, or it is taken for the probe's.
  const std::size_t beforeMove = prober.Output().size();
  prober.Send(walk.Step());
  prober.WaitFor(kFrameEnd, beforeMove, std::chrono::seconds(1));
  prober.Drain(std::chrono::milliseconds(50));
  const std::size_t proberFrom = prober.Output().size();
  const std::size_t watcherFrom = watcher.Output().size();
  prober.Send(keys::kEnter);
  // The prober's screen changes only after its probe (beeps included) was sent.
  const auto deadline = Clock::now() + std::chrono::seconds(8);
  std::size_t proberEnd = std::string::npos;
  std::size_t watcherEnd = std::string::npos;
  while (Clock::now() < deadline && (proberEnd == std::string::npos || watcherEnd == std::string::npos)) {
    if (proberEnd == std::string::npos) {
      proberEnd = prober.WaitFor(kFrameEnd, proberFrom, std::chrono::milliseconds(5));
    }
    if (watcherEnd == std::string::npos) {
      watcherEnd = watcher.WaitFor(kFrameEnd, watcherFrom, std::chrono::milliseconds(5));
    }
  }
  if (proberEnd == std::string::npos || watcherEnd == std::string::npos) return -1;
  return Milliseconds(watcher.ArrivalOf(watcherEnd - 1) - prober.ArrivalOf(proberEnd - 1));
}

}  // namespace

std::vector<double> ProbeLatencies(PtyProcess& server, PtyProcess& client, int rounds, std::size_t samples) {
  std::vector<double> latencies;
  PlaneWalk serverWalk;
  PlaneWalk clientWalk;
  // A probe refused because the peer holds the turn (after it found a ship)
  // gives none.
  for (int round = 0; round < rounds && latencies.size() < samples; ++round) {
    const double there = ProbeLatency(server, serverWalk, client);
    if (there >= 0) latencies.push_back(there);
    const double back = ProbeLatency(client, clientWalk, server);
    if (back >= 0 && latencies.size() < samples) latencies.push_back(back);
  }
  return latencies;
}

void ReportProbeLatencies(const std::string& what, const std::vector<double>& latencies, double goalMs) {
  const double median = Quantile(latencies, 0.5);
  const double worst = Quantile(latencies, 1.0);
  const std::string goal = Format("<= %.4g ms", goalMs);
  Report(what + ", median)", Format("%.1f ms", median), goal, !latencies.empty() && median <= goalMs);
  Report(what + ", worst of " + std::to_string(latencies.size()) + ")", Format("%.1f ms", worst), goal,
         !latencies.empty() && worst <= goalMs);
}

namespace {

void MeasurePair(const Options& options, const std::string& cable,
                 const std::string& serverDevice, const std::string& clientDevice) {
  const GameFolder serverFolder(options.dataFile);
  const GameFolder clientFolder(options.dataFile);
  PtyProcess client(options.binary, {"--mute", "--com1", clientDevice}, clientFolder.Path());
  PtyProcess server(options.binary, {"--mute", "--com1", serverDevice}, serverFolder.Path());
  if (!EnterName(client, "Client") || !EnterName(server, "Server")) {
    Report("two-player game over " + cable, "menu not reached", "-", false);
    return;
  }
  AnswerSetUp(client, "n");
  client.WaitFor("Suche Verbindung!", 0, std::chrono::seconds(2));
  double serverShare = 0;
  const double waitingShare = CpuShare(client, server, serverShare);
  Report("CPU, client waiting for the server (" + cable + ")", Format("%.2f %% of a core", waitingShare),
         "< 1 %", waitingShare < 1.0);

  AnswerSetUp(server, "j");
  const std::size_t serverGame = server.WaitFor("V1.04", 0, std::chrono::seconds(20));
  const std::size_t clientGame = client.WaitFor("V1.04", 0, std::chrono::seconds(20));
  if (serverGame == std::string::npos || clientGame == std::string::npos) {
    Report("two-player game over " + cable, "did not start", "-", false);
    return;
  }
  server.Drain(std::chrono::milliseconds(300));
  const double clientShare = CpuShare(client, server, serverShare);
  Report("CPU, two-player game waiting, server (" + cable + ")", Format("%.2f %% of a core", serverShare),
         "< 1 %", serverShare < 1.0);
  Report("CPU, two-player game waiting, client (" + cable + ")", Format("%.2f %% of a core", clientShare),
         "< 1 %", clientShare < 1.0);

  ReportProbeLatencies("status message, probe to peer's screen (" + cable, ProbeLatencies(server, client, 6, 12), 35.0);
}

}  // namespace

void MeasureLink(const Options& options) {
  const int port = 20000 + static_cast<int>(getpid() % 20000);
  MeasurePair(options, "TCP loopback", "tcp:127.0.0.1:" + std::to_string(port),
              "listen:127.0.0.1:" + std::to_string(port));
  PtyCable cable;
  MeasurePair(options, "pty pair", cable.PathA(), cable.PathB());
}

}  // namespace astrion::bench
