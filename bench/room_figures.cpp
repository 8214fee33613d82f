// Figures of two real games joined through a room on a local mosquitto: the
// time from one machine's probe to the other machine's screen, and what a
// game costs while it waits in the room.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Debian's mosquitto on 127.0.0.1:port, for as long as it lives.
class Broker {
 public:
  explicit Broker(int port) : folder_(std::filesystem::temp_directory_path() / ("astrion-bench-broker-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "mosquitto.conf") << "listener " << port << " 127.0.0.1\n"
                                              << "allow_anonymous true\npersistence false\nlog_dest none\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string config = (folder_ / "mosquitto.conf").string();
      ::execl("/usr/sbin/mosquitto", "mosquitto", "-c", config.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 200 && !Accepts(port); ++i) std::this_thread::sleep_for(Ms(20));
    ready_ = Accepts(port);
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

}  // namespace

void MeasureRoom(const Options& options) {
  const int port = 40000 + static_cast<int>(getpid() % 20000);
  Broker broker(port);
  if (!broker.Ready()) {
    Report("room through a local broker", "mosquitto did not start", "-", false);
    return;
  }
  const std::string code = RoomCodeText(FreshRoomSecret());
  const std::vector<std::string> arguments = {"--mute", "--com1", "room:" + code, "--broker",
                                              "mqtt://127.0.0.1:" + std::to_string(port)};
  const std::string clientFolder = MakeGameFolder(options.dataFile);
  const std::string serverFolder = MakeGameFolder(options.dataFile);
  PtyProcess client(options.binary, arguments, clientFolder);
  PtyProcess server(options.binary, arguments, serverFolder);
  if (!EnterName(client, "Client") || !EnterName(server, "Server")) {
    Report("room through a local broker", "menu not reached", "-", false);
    return;
  }
  client.Send(keys::kF2);
  client.WaitFor("(J/N)", 0, std::chrono::seconds(2));
  client.Send("n");
  client.Drain(Ms(100));
  client.Send("1");
  if (client.WaitFor("Suche Verbindung!", 0, std::chrono::seconds(2)) != std::string::npos) {
    client.Drain(Ms(500));
    ReportIdle("room: client waiting for the server", MeasureIdle(client, Ms(5000)));
  }
  server.Send(keys::kF2);
  server.WaitFor("(J/N)", 0, std::chrono::seconds(2));
  server.Send("j");
  server.Drain(Ms(100));
  server.Send("1");
  if (server.WaitFor("V1.04", 0, std::chrono::seconds(20)) == std::string::npos ||
      client.WaitFor("V1.04", 0, std::chrono::seconds(20)) == std::string::npos) {
    Report("two-player game in a room", "did not start", "-", false);
    return;
  }
  server.Drain(Ms(300));
  ReportIdle("room: two-player game, client waiting for the peer", MeasureIdle(client, Ms(5000)));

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
  // The same bound as over a cable: the read bound and a little.
  Report("status message, probe to peer's screen (room, local broker, median)", Format("%.1f ms", median),
         "<= 35 ms", !latencies.empty() && median <= 35.0);
  Report("status message, probe to peer's screen (room, local broker, worst of " + std::to_string(latencies.size()) +
             ")",
         Format("%.1f ms", worst), "<= 35 ms", !latencies.empty() && worst <= 35.0);
  server.Send(keys::kEsc);
  client.Send(keys::kEsc);
  server.Drain(Ms(300));
  std::filesystem::remove_all(serverFolder);
  std::filesystem::remove_all(clientFolder);
}

}  // namespace astrion::bench
