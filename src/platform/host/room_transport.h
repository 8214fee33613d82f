// A COM port carried through a room: the game's bytes go, sealed, through an
// MQTT broker to the one other player who joined with the same code (see
// docs/room-protocol.md). The connection to the broker is made on first use
// and kept, tried again every few seconds when lost, trying the brokers in
// order. A session of the room lasts from StartReceiving to StopReceiving.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host/broker_address.h"
#include "platform/host/room_code.h"
#include "platform/host/room_link.h"
#include "platform/host/wake_event.h"
#include "platform/serial_port.h"

struct mosquitto;
struct mosquitto_message;

namespace astrion {

class RoomTransport final : public ByteTransport {
 public:
  // `brokers` already checked with ParseBrokerUrl; empty: the defaults.
  RoomTransport(const RoomSecret& secret, std::vector<std::string> brokers);
  ~RoomTransport() override;
  RoomTransport(const RoomTransport&) = delete;
  RoomTransport& operator=(const RoomTransport&) = delete;

  void Configure() override;
  // `onByte` runs on the transport's thread; StopReceiving waits for a call
  // in progress, so it must not be called holding a lock `onByte` takes.
  void StartReceiving(std::function<void(std::uint8_t)> onByte) override;
  void StopReceiving() override;
  bool Send(std::uint8_t byte, Microseconds timeout) override;

  // Before the game starts: reaches a broker and looks, for about `look`,
  // whether two others play in the room. Empty when all is well, else the
  // one line to tell the player.
  std::string CheckBeforeStart(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds look);

  bool Connected() const { return connected_; }
  bool Paired();
  RoomDrops Drops();

 private:
  void StartOnce();
  void Serve();
  void Connect();
  void DropClient();
  void GiveUpOnBroker(RoomTime now);
  void FlushPending(RoomTime now);
  void PublishOutbox();
  RoomTime Now() const;
  static void OnConnect(mosquitto* client, void* self, int result);
  static void OnDisconnect(mosquitto* client, void* self, int result);
  static void OnMessage(mosquitto* client, void* self, const mosquitto_message* message);

  const RoomSecrets secrets_;
  std::vector<BrokerAddress> brokers_;

  std::once_flag started_;
  std::atomic<bool> stopping_{false};
  WakeEvent wake_;
  std::thread thread_;

  // The broker connection, the transport's thread only.
  mosquitto* client_ = nullptr;
  std::size_t brokerIndex_ = 0;
  RoomTime connectDeadline_{};
  RoomTime retryAt_{};
  std::atomic<bool> connected_{false};
  std::atomic<bool> everConnected_{false};
  std::atomic<bool> brokerRefused_{false};
  // Connections that failed before the broker answered, counted.
  std::atomic<std::size_t> failedAttempts_{0};

  // Everything below under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  RoomLink link_;
  std::vector<std::vector<std::uint8_t>> outbox_;
  std::vector<std::uint8_t> pending_;  // written, not yet a chunk
  RoomTime lastWrite_{};
  std::function<void(std::uint8_t)> onByte_;
};

}  // namespace astrion
