// A small MQTT 3.1.1 broker for tests that misbehaves on purpose: of what it
// forwards it drops some, sends some twice, holds some back behind later
// ones, flips a bit in some and now and then adds a copy of an earlier
// message (of this game or an earlier one). It keeps every message as it
// was published. It takes MQTT over TCP and over WebSocket, for the page.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

#include "broker_listener.h"
#include "platform/host/wake_event.h"

namespace astrion::e2e {

class HostileBroker {
 public:
  HostileBroker();
  ~HostileBroker();
  HostileBroker(const HostileBroker&) = delete;
  HostileBroker& operator=(const HostileBroker&) = delete;

  std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }
  std::string WebSocketUrl() const { return "ws://127.0.0.1:" + std::to_string(webSocketPort_); }
  std::vector<Carried> Published();
  // What it did, counted.
  struct Mischief {
    int dropped = 0, doubled = 0, held = 0, flipped = 0, replayed = 0;
    // Whether every kind of mischief was done at least once.
    bool EveryKind() const { return dropped > 0 && doubled > 0 && held > 0 && flipped > 0 && replayed > 0; }
    friend std::ostream& operator<<(std::ostream& out, const Mischief& m) {
      return out << "dropped " << m.dropped << ", doubled " << m.doubled << ", held " << m.held << ", flipped "
                 << m.flipped << ", replayed " << m.replayed;
    }
  };
  Mischief Done();

 private:
  struct Client {
    int fd = -1;
    std::vector<std::uint8_t> input;  // MQTT's bytes
    bool subscribed = false;
    bool webSocket = false;
    bool upgraded = false;             // a WebSocket past its handshake
    std::vector<std::uint8_t> framed;  // a WebSocket's bytes, before unframing
  };
  void Serve();
  void Take(Client& client, const std::uint8_t* bytes, std::size_t size);
  void Handle(Client& client);
  void Send(Client& client, const std::vector<std::uint8_t>& packet);
  void Forward(const Carried& message);
  void SendTo(const Carried& message);

  int listenFd_ = -1;
  int port_ = 0;
  int webSocketFd_ = -1;
  int webSocketPort_ = 0;
  std::atomic<bool> stopping_{false};
  WakeEvent wake_;
  std::vector<Client> clients_;
  std::mt19937 random_{2024};
  std::vector<Carried> held_;
  std::mutex mutex_;
  std::vector<Carried> published_;
  Mischief done_;
  std::thread thread_;
};

}  // namespace astrion::e2e
