// A listener on every topic of a test's broker that keeps what the broker
// carried: what anyone reading the broker sees.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/local_broker.h"

struct mosquitto;

namespace astrion::e2e {

using testing::LocalBroker;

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
