// Figures of two real games joined through a room on a local mosquitto: the
// time from one machine's probe to the other machine's screen, and what a
// game costs while it waits in the room.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>

#include "figures.h"
#include "keys.h"
#include "link_pair.h"
#include "platform/host/room_code.h"
#include "pty_process.h"
#include "support/local_broker.h"
#include "terminal_figures.h"
#include "thread_figures.h"

namespace astrion::bench {

namespace {

using Ms = std::chrono::milliseconds;

// As over a cable: the read bound and a little.
constexpr double kLocalGoalMs = 35.0;

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Two network namespaces joined by a line that delays every packet 100 ms
// each way: Debian's vde_switch on each end and wirefilter between them.
// The players' side holds 10.78.0.2, the broker's kBrokerAddress.
class DelayLine {
 public:
  static constexpr const char* kBrokerAddress = "10.78.0.1";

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
                   "ip -n " + BrokerSide() + " addr add " + kBrokerAddress + "/24 dev avd" + t + "b; "
                   "ip -n " + BrokerSide() + " link set avd" + t + "b up; ip -n " + BrokerSide() + " link set lo up");
  }
  ~DelayLine() {
    Shell("for p in " + folder_ + "/p1 " + folder_ + "/p2 " + folder_ + "/p3; do [ -f $p ] && kill $(cat $p); done; "
          "ip netns del " + Players() + " 2>/dev/null; ip netns del " + BrokerSide() + " 2>/dev/null; rm -rf " + folder_);
  }
  bool Ready() const { return ready_; }
  std::string Players() const { return "avd" + tag_ + "-p"; }

  // The line's own round trip, in ms: the least of five TCP connects from
  // the players' side to `port` of the broker's (a connect waits for one
  // round trip); negative when none connected.
  double RoundTripMs(int port) const {
    const std::string command = "ip netns exec " + Players() +
                                " bash -c 'for i in 1 2 3 4 5; do s=$EPOCHREALTIME; "
                                "exec 3<>/dev/tcp/" + kBrokerAddress + "/" + std::to_string(port) +
                                " && echo $s $EPOCHREALTIME; exec 3<&-; done' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    double least = -1;
    double started = 0;
    double connected = 0;
    while (std::fscanf(pipe, "%lf %lf", &started, &connected) == 2) {
      const double ms = (connected - started) * 1000.0;
      if (least < 0 || ms < least) least = ms;
    }
    ::pclose(pipe);
    return least;
  }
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
  const GameFolder clientFolder(options.dataFile);
  const GameFolder serverFolder(options.dataFile);
  PtyProcess client(binary, arguments, clientFolder.Path());
  PtyProcess server(binary, arguments, serverFolder.Path());
  if (!EnterName(client, "Client") || !EnterName(server, "Server")) {
    Report("two-player game in a room (" + where + ")", "menu not reached", "-", false);
    return;
  }
  AnswerSetUp(client, "n");
  if (client.WaitFor("Suche Verbindung!", 0, std::chrono::seconds(2)) != std::string::npos) {
    client.Drain(Ms(500));
    ReportIdle("room: client waiting for the server (" + where + ")", MeasureIdle(client, Ms(5000)));
  }
  AnswerSetUp(server, "j");
  if (server.WaitFor("V1.04", 0, std::chrono::seconds(20)) == std::string::npos ||
      client.WaitFor("V1.04", 0, std::chrono::seconds(20)) == std::string::npos) {
    Report("two-player game in a room (" + where + ")", "did not start", "-", false);
    return;
  }
  server.Drain(Ms(300));
  ReportIdle("room: two-player game, client waiting (" + where + ")", MeasureIdle(client, Ms(5000)));

  ReportProbeLatencies("probe to peer's screen (room, " + where, ProbeLatencies(server, client, 20, 20), latencyGoal);
  server.Send(keys::kEsc);
  client.Send(keys::kEsc);
  server.Drain(Ms(300));
}

}  // namespace

void MeasureRoom(const Options& options) {
  {
    std::optional<testing::LocalBroker> broker;
    try {
      broker.emplace();
    } catch (const std::runtime_error&) {
      Report("room through a local broker", "mosquitto did not start", "-", false);
      return;
    }
    MeasureRoomPair(options, "local broker", broker->Url(), {}, kLocalGoalMs);
  }
  if (geteuid() != 0) {
    Note("room through a line of 100 ms each way", "needs root (network namespaces)");
    return;
  }
  const DelayLine line;
  std::optional<testing::LocalBroker> broker;
  if (line.Ready()) {
    try {
      broker.emplace(line.BrokerSide(), DelayLine::kBrokerAddress);
    } catch (const std::runtime_error&) {
    }
  }
  if (!broker) {
    Report("room through a line of 100 ms each way", "line or broker not set up", "-", false);
    return;
  }
  // A message crosses the line twice (to the broker and on to the peer): the
  // local broker's goal and one round trip of the line more.
  const double roundTrip = line.RoundTripMs(1883);
  if (roundTrip < 0) {
    Report("room through a line of 100 ms each way", "the line's round trip not measured", "-", false);
    return;
  }
  Note("the line's own round trip (TCP connect, least of 5)", Format("%.1f ms", roundTrip));
  MeasureRoomPair(options, "broker 100 ms away each way", broker->Url(), line.Players(), kLocalGoalMs + roundTrip);
}

}  // namespace astrion::bench
