/*
 * Runs mosquitto as a child process, configured by a file in a fresh temporary folder. Both
 * constructors settle the ports and hand over to Prepare, which writes the file and calls Start;
 * Start forks the broker and polls Accepting until a connection succeeds. Stop ends the child but
 * keeps the folder, so a later Start finds the same configuration; the destructor removes the
 * folder too.
 */
#include "local_broker.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "loopback_port.h"

namespace astrion::testing {

namespace {

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

LocalBroker::LocalBroker() {
  port_ = FreeLoopbackPort();
  // Two requests may yield the same number, and the two listeners cannot share a port.
  do webSocketPort_ = FreeLoopbackPort(); while (webSocketPort_ == port_);
  Prepare();
}

LocalBroker::LocalBroker(std::string netns, std::string address)
    : netns_(std::move(netns)), address_(std::move(address)), port_(1883) {
  Prepare();
}

void LocalBroker::Prepare() {
  char name[] = "/tmp/astrion-broker-XXXXXX";
  if (::mkdtemp(name) == nullptr) throw std::runtime_error("no temporary folder");
  folder_ = name;
  std::ofstream config(folder_ / "mosquitto.conf");
  config << "listener " << port_ << " " << address_ << "\n";
  if (webSocketPort_ != 0) config << "listener " << webSocketPort_ << " " << address_ << "\nprotocol websockets\n";
  config << "allow_anonymous true\npersistence false\nlog_dest none\nset_tcp_nodelay true\n";
  config.close();
  if (!Start()) {
    // The destructor does not run for a broker that was never made.
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw std::runtime_error("mosquitto did not start");
  }
}

bool LocalBroker::Accepting() const {
  if (netns_.empty()) return Accepts(port_);
  // Bash opens the connection from inside the namespace, where the broker listens; its exit status
  // is 0 when it connected.
  const std::string probe = "ip netns exec " + netns_ + " bash -c 'exec 3<>/dev/tcp/" + address_ + "/" +
                            std::to_string(port_) + "' 2>/dev/null";
  return std::system(probe.c_str()) == 0;
}

LocalBroker::~LocalBroker() {
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool LocalBroker::Start() {
  const std::string config = (folder_ / "mosquitto.conf").string();
  pid_ = ::fork();
  if (pid_ == 0) {
    if (netns_.empty()) {
      ::execl("/usr/sbin/mosquitto", "mosquitto", "-c", config.c_str(), static_cast<char*>(nullptr));
    } else {
      ::execl("/usr/sbin/ip", "ip", "netns", "exec", netns_.c_str(), "/usr/sbin/mosquitto", "-c", config.c_str(),
              static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  // Up to 200 looks with 20 ms after each: about 4 s, plus the time the probes take.
  for (int i = 0; i < 200; ++i) {
    if (Accepting()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void LocalBroker::Stop() {
  // A second call does nothing, as pid_ is -1 by then; passed to kill, -1 would signal every
  // process the caller may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace astrion::testing
