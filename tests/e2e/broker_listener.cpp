/*
 * Records broker traffic on the client library's own thread and later rebuilds the byte streams
 * from it. The message callback appends to a list under a mutex, and tests take copies of that
 * list. OpenRoomStreams works on such a copy: it decrypts the data frames of one room, sorts the
 * chunks by direction and number, then joins them.
 */
#include "broker_listener.h"

#include <mosquitto.h>

#include <chrono>
#include <set>
#include <thread>

#include "platform/host/room_crypto.h"
#include "support/hex_text.h"

namespace astrion::e2e {

namespace {

// Reads eight bytes, highest first: six zeros, then 1 and 2, give 258.
std::uint64_t Number(const std::uint8_t* at) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | at[i];
  return value;
}

}  // namespace

BrokerListener::BrokerListener(int port) {
  mosquitto_lib_init();
  client_ = mosquitto_new(nullptr, true, this);
  // Subscribing here rather than once after connecting renews the subscription on every reconnect,
  // which a clean session needs because the broker keeps none.
  mosquitto_connect_callback_set(client_, [](mosquitto* client, void*, int result) {
    if (result == 0) mosquitto_subscribe(client, nullptr, "#", 1);
  });
  mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* message) {
    auto* listener = static_cast<BrokerListener*>(self);
    const auto* bytes = static_cast<const std::uint8_t*>(message->payload);
    // This runs on the network thread while a test may be calling Messages().
    std::lock_guard lock(listener->mutex_);
    listener->messages_.push_back(
        {message->topic, std::vector<std::uint8_t>(bytes, bytes + message->payloadlen)});
  });
  mosquitto_reconnect_delay_set(client_, 1, 1, false);
  mosquitto_connect(client_, "127.0.0.1", port, 60);
  mosquitto_loop_start(client_);
  // Subscribed before the players come.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// The network thread must have ended before the client it uses is destroyed.
BrokerListener::~BrokerListener() {
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, true);
  mosquitto_destroy(client_);
}

std::vector<Carried> BrokerListener::Messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

RoomStreams OpenRoomStreams(const std::vector<Carried>& messages, const std::string& canonicalCode) {
  const RoomSecrets secrets(canonicalCode);
  RoomStreams result;
  std::map<std::pair<std::string, std::string>, std::map<std::uint64_t, std::vector<std::uint8_t>>> chunks;
  for (const Carried& message : messages) {
    const auto& frame = message.payload;
    // A frame needs its 42 header bytes and at least 16 more.
    if (message.topic != secrets.topic || frame.size() < 58 || frame[1] != 2) continue;
    SessionId from{}, to{};
    std::copy(frame.begin() + 2, frame.begin() + 18, from.begin());
    std::copy(frame.begin() + 18, frame.begin() + 34, to.begin());
    // Twelve bytes: a 2, three zeros, then the eight at offset 34 of the frame.
    GcmNonce nonce{};
    nonce[0] = 2;
    std::copy(frame.begin() + 34, frame.begin() + 42, nonce.begin() + 4);
    std::vector<std::uint8_t> plain;
    if (!OpenGcm(secrets.DataKey(from, to), nonce, std::span(frame).first(42), std::span(frame).subspan(42), plain)) {
      continue;
    }
    const std::uint64_t number = Number(plain.data() + 8);
    if (number == 0) continue;
    const std::vector<std::uint8_t> payload(plain.begin() + 16, plain.end());
    auto& direction = chunks[{ToHex(from), ToHex(to)}];
    // A repeated number is compared, not appended, so a resent chunk enters the stream once and
    // the first copy is kept.
    if (const auto seen = direction.find(number); seen != direction.end()) {
      if (seen->second != payload) result.copiesDiffer = true;
    } else {
      direction[number] = payload;
    }
  }
  for (const auto& [key, numbered] : chunks) {
    std::uint64_t expected = 1;
    auto& stream = result.streams[key];
    for (const auto& [number, payload] : numbered) {
      // The map yields numbers in rising order, so 1, 3 sets the flag at 3. A chunk lost after the
      // highest number seen leaves no trace here.
      if (number != expected++) result.gap = true;
      stream.insert(stream.end(), payload.begin(), payload.end());
    }
  }
  return result;
}

}  // namespace astrion::e2e
