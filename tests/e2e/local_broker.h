// Debian's mosquitto on 127.0.0.1, started and stopped by a test, and a
// listener on every topic that keeps what the broker carried: what anyone
// reading the broker sees.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

namespace astrion::e2e {

class LocalBroker {
 public:
  LocalBroker();  // on a free port of 127.0.0.1
  // In network namespace `netns`, on address:1883.
  LocalBroker(std::string netns, std::string address);
  ~LocalBroker();
  LocalBroker(const LocalBroker&) = delete;
  LocalBroker& operator=(const LocalBroker&) = delete;

  void Stop();
  // Again on the same port; true once it takes connections.
  bool Start();
  int Port() const { return port_; }
  // On 127.0.0.1 also a WebSocket listener, for the page.
  std::string WebSocketUrl() const { return "ws://" + address_ + ":" + std::to_string(webSocketPort_); }
  std::string Url() const { return "mqtt://" + address_ + ":" + std::to_string(port_); }

 private:
  void Prepare();
  bool Accepting() const;

  std::string netns_;
  std::string address_ = "127.0.0.1";
  std::filesystem::path folder_;
  int port_ = 0;
  int webSocketPort_ = 0;
  pid_t pid_ = -1;
};

struct Carried {
  std::string topic;
  std::vector<std::uint8_t> payload;
};

// Subscribed to "#", reconnecting by itself when the broker comes back.
class BrokerListener {
 public:
  explicit BrokerListener(int port);
  ~BrokerListener();
  BrokerListener(const BrokerListener&) = delete;
  BrokerListener& operator=(const BrokerListener&) = delete;

  std::vector<Carried> Messages();

 private:
  mosquitto* client_ = nullptr;
  std::mutex mutex_;
  std::vector<Carried> messages_;
};

// What one side of a room sent, opened with the code as the players can:
// the chunks of each direction by number, every copy of a chunk checked to
// be the same bytes. Keyed by (sender session, receiver session).
struct RoomStreams {
  std::map<std::pair<std::string, std::string>, std::vector<std::uint8_t>> streams;
  bool copiesDiffer = false;  // a resent chunk held other bytes
  bool gap = false;           // a chunk number missing in a direction
};
RoomStreams OpenRoomStreams(const std::vector<Carried>& messages, const std::string& canonicalCode);

}  // namespace astrion::e2e
