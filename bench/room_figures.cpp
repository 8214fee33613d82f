// Figures of two real games joined through a room on a local mosquitto: the
// time from one machine's probe to the other machine's screen, and what a
// game costs while it waits in the room.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "figures.h"
#include "keys.h"
#include "link_pair.h"
#include "platform/host/room_code.h"
#include "pty_process.h"
#include "terminal_figures.h"
#include "thread_figures.h"

namespace astrion::bench {

namespace {

using Ms = std::chrono::milliseconds;

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Debian's mosquitto on address:port (in network namespace `netns`, unless
// empty), for as long as it lives.
class Broker {
 public:
  Broker(const std::string& address, int port, const std::string& netns = {})
      : folder_(std::filesystem::temp_directory_path() / ("astrion-bench-broker-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "mosquitto.conf") << "listener " << port << " " << address << "\n"
                                              << "allow_anonymous true\npersistence false\nlog_dest none\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string config = (folder_ / "mosquitto.conf").string();
      if (netns.empty()) {
        ::execl("/usr/sbin/mosquitto", "mosquitto", "-c", config.c_str(), static_cast<char*>(nullptr));
      } else {
        ::execl("/usr/sbin/ip", "ip", "netns", "exec", netns.c_str(), "/usr/sbin/mosquitto", "-c", config.c_str(),
                static_cast<char*>(nullptr));
      }
      ::_exit(127);
    }
    const auto accepts = [&] {
      if (netns.empty()) return Accepts(port);
      return Shell("ip netns exec " + netns + " bash -c 'exec 3<>/dev/tcp/" + address + "/" + std::to_string(port) +
                   "' 2>/dev/null");
    };
    for (int i = 0; i < 200 && !accepts(); ++i) std::this_thread::sleep_for(Ms(20));
    ready_ = accepts();
  }
  ~Broker() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(folder_);
  }
  bool Ready() const { return ready_; }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Two network namespaces joined by a line that delays every packet 100 ms
// each way: Debian's vde_switch on each end and wirefilter between them.
// The players' side holds 10.78.0.2, the broker's 10.78.0.1.
class DelayLine {
 public:
  DelayLine() : tag_(std::to_string(getpid() % 100000)), folder_("/tmp/astrion-bench-line-" + tag_) {
    const std::string t = tag_;
    const std::string f = folder_;
    ready_ = Shell("set -e; mkdir -p " + f + "; "
                   "vde_switch -d -s " + f + "/sw1 -t avd" + t + "a -p " + f + "/p1; "
                   "vde_switch -d -s " + f + "/sw2 -t avd" + t + "b -p " + f + "/p2; "
                   "wirefilter --daemon -v " + f + "/sw1:" + f + "/sw2 -d 100 --pidfile " + f + "/p3; "
                   "ip netns add " + Players() + "; ip netns add " + BrokerSide() + "; "
                   "ip link set avd" + t + "a netns " + Players() + "; ip link set avd" + t + "b netns " + BrokerSide() + "; "
                   "ip -n " + Players() + " addr add 10.78.0.2/24 dev avd" + t + "a; "
                   "ip -n " + Players() + " link set avd" + t + "a up; ip -n " + Players() + " link set lo up; "
                   "ip -n " + BrokerSide() + " addr add 10.78.0.1/24 dev avd" + t + "b; "
                   "ip -n " + BrokerSide() + " link set avd" + t + "b up; ip -n " + BrokerSide() + " link set lo up");
  }
  ~DelayLine() {
    Shell("for p in " + folder_ + "/p1 " + folder_ + "/p2 " + folder_ + "/p3; do [ -f $p ] && kill $(cat $p); done; "
          "ip netns del " + Players() + " 2>/dev/null; ip netns del " + BrokerSide() + " 2>/dev/null; rm -rf " + folder_);
  }
  bool Ready() const { return ready_; }
  std::string Players() const { return "avd" + tag_ + "-p"; }
  std::string BrokerSide() const { return "avd" + tag_ + "-b"; }

 private:
  std::string tag_;
  std::string folder_;
  bool ready_ = false;
};

// The two games in a room through `brokerUrl`, in network namespace `netns`
// unless empty; `where` names the figures.
void MeasureRoomPair(const Options& options, const std::string& where, const std::string& brokerUrl,
                     const std::string& netns, double latencyGoal) {
  const std::string code = RoomCodeText(FreshRoomSecret());
  std::vector<std::string> arguments = {"--mute", "--com1", "room:" + code, "--broker", brokerUrl};
  std::string binary = options.binary;
  if (!netns.empty()) {
    arguments.insert(arguments.begin(), {"netns", "exec", netns, options.binary});
    binary = "/usr/sbin/ip";
  }
  const std::string clientFolder = MakeGameFolder(options.dataFile);
  const std::string serverFolder = MakeGameFolder(options.dataFile);
  PtyProcess client(binary, arguments, clientFolder);
  PtyProcess server(binary, arguments, serverFolder);
  if (!EnterName(client, "Client") || !EnterName(server, "Server")) {
    Report("two-player game in a room (" + where + ")", "menu not reached", "-", false);
    return;
  }
  client.Send(keys::kF2);
  client.WaitFor("(J/N)", 0, std::chrono::seconds(2));
  client.Send("n");
  client.Drain(Ms(100));
  client.Send("1");
  if (client.WaitFor("Suche Verbindung!", 0, std::chrono::seconds(2)) != std::string::npos) {
    client.Drain(Ms(500));
    ReportIdle("room: client waiting for the server (" + where + ")", MeasureIdle(client, Ms(5000)));
  }
  server.Send(keys::kF2);
  server.WaitFor("(J/N)", 0, std::chrono::seconds(2));
  server.Send("j");
  server.Drain(Ms(100));
  server.Send("1");
  if (server.WaitFor("V1.04", 0, std::chrono::seconds(20)) == std::string::npos ||
      client.WaitFor("V1.04", 0, std::chrono::seconds(20)) == std::string::npos) {
    Report("two-player game in a room (" + where + ")", "did not start", "-", false);
    return;
  }
  server.Drain(Ms(300));
  ReportIdle("room: two-player game, client waiting (" + where + ")", MeasureIdle(client, Ms(5000)));

  std::vector<double> latencies;
  // 20 samples; a probe refused because the peer holds the turn gives none.
  for (int round = 0; round < 20 && latencies.size() < 20; ++round) {
    const double there = ProbeLatency(server, client);
    if (there >= 0) latencies.push_back(there);
    const double back = ProbeLatency(client, server);
    if (back >= 0 && latencies.size() < 20) latencies.push_back(back);
  }
  const double median = Quantile(latencies, 0.5);
  const double worst = Quantile(latencies, 1.0);
  const std::string goal = Format("<= %.0f ms", latencyGoal);
  Report("probe to peer's screen (room, " + where + ", median)", Format("%.1f ms", median), goal,
         !latencies.empty() && median <= latencyGoal);
  Report("probe to peer's screen (room, " + where + ", worst of " + std::to_string(latencies.size()) + ")",
         Format("%.1f ms", worst), goal, !latencies.empty() && worst <= latencyGoal);
  server.Send(keys::kEsc);
  client.Send(keys::kEsc);
  server.Drain(Ms(300));
  std::filesystem::remove_all(serverFolder);
  std::filesystem::remove_all(clientFolder);
}

}  // namespace

void MeasureRoom(const Options& options) {
  {
    const int port = 40000 + static_cast<int>(getpid() % 20000);
    Broker broker("127.0.0.1", port);
    if (!broker.Ready()) {
      Report("room through a local broker", "mosquitto did not start", "-", false);
      return;
    }
    // As over a cable: the read bound and a little.
    MeasureRoomPair(options, "local broker", "mqtt://127.0.0.1:" + std::to_string(port), {}, 35.0);
  }
  if (geteuid() != 0) {
    Note("room through a line of 100 ms each way", "needs root (network namespaces)");
    return;
  }
  DelayLine line;
  Broker broker("10.78.0.1", 1883, line.BrokerSide());
  if (!line.Ready() || !broker.Ready()) {
    Report("room through a line of 100 ms each way", "line or broker not set up", "-", false);
    return;
  }
  // A message crosses the line twice (to the broker and back): 200 ms more.
  MeasureRoomPair(options, "broker 100 ms away each way", "mqtt://10.78.0.1:1883", line.Players(), 235.0);
}

}  // namespace astrion::bench
