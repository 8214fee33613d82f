/*
 * Serves MQTT clients from one background thread while the test runs in another. Serve polls the
 * listeners and clients and passes what arrives to Take, which strips any WebSocket framing;
 * Handle then cuts whole packets from the client's input and answers them. A publish is recorded
 * in published_ first, then Forward rolls its fate and SendTo writes it to the subscribers. The
 * mutex covers published_ and done_, which the test reads through Published and Done; clients_,
 * held_ and random_ belong to the thread until the destructor has joined it.
 */
#include "hostile_broker.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>

#include "support/loopback_port.h"
#include "web_socket_frames.h"

namespace astrion::e2e {

namespace {

// MQTT's packet types, as the high nibble of the first byte.
constexpr std::uint8_t kConnect = 1, kPublish = 3, kSubscribe = 8, kUnsubscribe = 10, kPingRequest = 12,
                       kDisconnect = 14;

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed
// connection into an error, which ends the loop, instead of a SIGPIPE that would kill the test.
void Put(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return;
    done += static_cast<std::size_t>(sent);
  }
}

// Writes the length seven bits at a time, lowest first, with the high bit set while more follow:
// 300 becomes 0xAC 0x02. The do-while gives an empty body its one zero byte.
std::vector<std::uint8_t> Packet(std::uint8_t first, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> packet{first};
  std::size_t length = body.size();
  do {
    std::uint8_t digit = length % 128;
    length /= 128;
    if (length > 0) digit |= 128;
    packet.push_back(digit);
  } while (length > 0);
  packet.insert(packet.end(), body.begin(), body.end());
  return packet;
}

}  // namespace

HostileBroker::HostileBroker() {
  listenFd_ = testing::ListenOnLoopback(8, port_);
  if (listenFd_ < 0) throw std::runtime_error("no port for the broker");
  webSocketFd_ = testing::ListenOnLoopback(8, webSocketPort_);
  if (webSocketFd_ < 0) {
    ::close(listenFd_);
    throw std::runtime_error("no port for the broker");
  }
  thread_ = std::thread(&HostileBroker::Serve, this);
}

HostileBroker::~HostileBroker() {
  // The flag is set before the wake-up so that the loop sees it, and the join comes before the
  // closes because the thread still uses the descriptors.
  stopping_ = true;
  wake_.Signal();
  thread_.join();
  for (const Client& client : clients_) ::close(client.fd);
  ::close(listenFd_);
  ::close(webSocketFd_);
}

std::vector<Carried> HostileBroker::Published() {
  std::lock_guard lock(mutex_);
  return published_;
}

HostileBroker::Mischief HostileBroker::Done() {
  std::lock_guard lock(mutex_);
  return done_;
}

void HostileBroker::Serve() {
  while (!stopping_) {
    std::vector<pollfd> watched{{wake_.Fd(), POLLIN, 0}, {listenFd_, POLLIN, 0}, {webSocketFd_, POLLIN, 0}};
    constexpr std::size_t kFirstClient = 3;
    for (const Client& client : clients_) watched.push_back({client.fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), 200) <= 0) continue;
    for (std::size_t listener = 1; listener < kFirstClient; ++listener) {
      if ((watched[listener].revents & POLLIN) == 0) continue;
      const int fd = ::accept4(watched[listener].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients_.push_back({fd, {}, false, watched[listener].fd == webSocketFd_, false, {}});
    }
    // A client accepted just above has no entry in watched yet; the second bound leaves it to the
    // next pass.
    for (std::size_t i = 0; i < clients_.size() && i + kFirstClient < watched.size(); ++i) {
      if (watched[i + kFirstClient].revents == 0) continue;
      std::uint8_t chunk[4096];
      const ssize_t got = ::recv(clients_[i].fd, chunk, sizeof chunk, 0);
      if (got <= 0) {
        ::close(clients_[i].fd);
        // Marked, not erased: erasing here would shift the later clients against their entries in
        // watched.
        clients_[i].fd = -1;
        continue;
      }
      Take(clients_[i], chunk, static_cast<std::size_t>(got));
    }
    std::erase_if(clients_, [](const Client& client) { return client.fd < 0; });
  }
}

// A WebSocket's bytes are unframed first; MQTT's packets may span frames.
void HostileBroker::Take(Client& client, const std::uint8_t* bytes, std::size_t size) {
  if (!client.webSocket) {
    client.input.insert(client.input.end(), bytes, bytes + size);
    Handle(client);
    return;
  }
  client.framed.insert(client.framed.end(), bytes, bytes + size);
  if (!client.upgraded) {
    const std::string_view seen(reinterpret_cast<const char*>(client.framed.data()), client.framed.size());
    const std::size_t end = seen.find("\r\n\r\n");
    if (end == std::string_view::npos) return;
    const std::string answer = WebSocketAnswer(seen.substr(0, end + 4));
    if (answer.empty()) {
      ::close(client.fd);
      client.fd = -1;
      return;
    }
    Put(client.fd, std::vector<std::uint8_t>(answer.begin(), answer.end()));
    client.framed.erase(client.framed.begin(), client.framed.begin() + static_cast<std::ptrdiff_t>(end + 4));
    client.upgraded = true;
  }
  while (client.fd >= 0) {
    const std::optional<WebSocketFrame> frame = TakeWebSocketFrame(client.framed);
    if (!frame) return;
    if (frame->opcode == kWebSocketClose) {
      ::close(client.fd);
      client.fd = -1;
    } else if (frame->opcode == kWebSocketPing) {
      Put(client.fd, WebSocketFrameOf(kWebSocketPong, frame->payload));
    } else if (frame->opcode != kWebSocketPong) {
      client.input.insert(client.input.end(), frame->payload.begin(), frame->payload.end());
      Handle(client);
    }
  }
}

void HostileBroker::Send(Client& client, const std::vector<std::uint8_t>& packet) {
  if (client.fd < 0) return;
  Put(client.fd, client.webSocket ? WebSocketFrameOf(2, packet) : packet);
}

void HostileBroker::Handle(Client& client) {
  while (client.fd >= 0) {
    auto& in = client.input;
    // After the loop, at is the index of the last length byte. For 0x30 0xAC 0x02 it is 2 and
    // length is 44 + 2 * 128 = 300, so the packet is whole at 303 bytes; until then the bytes wait
    // in input.
    std::size_t length = 0, at = 1, shift = 0;
    for (; at < in.size() && at < 5; ++at, shift += 7) {
      length |= static_cast<std::size_t>(in[at] & 127) << shift;
      if ((in[at] & 128) == 0) break;
    }
    if (at >= in.size() || at >= 5 || in.size() < at + 1 + length) return;
    const std::uint8_t type = in[0] >> 4;
    const std::uint8_t flags = in[0] & 15;
    const std::vector<std::uint8_t> body(in.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                         in.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
    if (type == kConnect) {
      Send(client, {0x20, 0x02, 0x00, 0x00});
    } else if (type == kSubscribe && body.size() >= 2) {
      // The topic filters are not looked at: a subscribed client gets every message forwarded, its
      // own included.
      client.subscribed = true;
      Send(client, {0x90, 0x03, body[0], body[1], 0x00});
    } else if (type == kUnsubscribe && body.size() >= 2) {
      Send(client, {0xB0, 0x02, body[0], body[1]});
    } else if (type == kPingRequest) {
      Send(client, {0xD0, 0x00});
    } else if (type == kDisconnect) {
      ::close(client.fd);
      client.fd = -1;
      return;
    } else if (type == kPublish && body.size() >= 2) {
      const std::size_t topicLength = static_cast<std::size_t>(body[0]) << 8 | body[1];
      const int qos = (flags >> 1) & 3;
      // The packet identifier is there only above QoS 0. With a 5-byte topic at QoS 1 it sits at 7
      // and 8 and the payload starts at 9.
      std::size_t payloadAt = 2 + topicLength + (qos > 0 ? 2 : 0);
      if (payloadAt > body.size()) continue;
      // Acknowledged before Forward decides, so the sender hears nothing of a drop.
      if (qos == 1) Send(client, {0x40, 0x02, body[2 + topicLength], body[3 + topicLength]});
      Carried message{std::string(body.begin() + 2, body.begin() + 2 + static_cast<std::ptrdiff_t>(topicLength)),
                      std::vector<std::uint8_t>(body.begin() + static_cast<std::ptrdiff_t>(payloadAt), body.end())};
      {
        // The lock ends with this block because Forward takes the same mutex, which is not
        // recursive.
        std::lock_guard lock(mutex_);
        published_.push_back(message);
      }
      Forward(message);
    }
  }
}

void HostileBroker::Forward(const Carried& message) {
  // Rolls 0 to 39 are split evenly among dropping, doubling, holding and flipping; the rest go out
  // as they are, and 90 to 99 add a replay. An empty payload has no bit to flip and goes out
  // unchanged.
  const auto roll = random_() % 100;
  std::lock_guard lock(mutex_);
  if (roll < 10) {
    ++done_.dropped;
  } else if (roll < 20) {
    ++done_.doubled;
    SendTo(message);
    SendTo(message);
  } else if (roll < 30) {
    ++done_.held;
    held_.push_back(message);  // goes out after the next message
    // Returns before held_ is sent, so messages held in a row go out together, in order, after the
    // next one not held, even if that one is dropped.
    return;
  } else if (roll < 40 && !message.payload.empty()) {
    ++done_.flipped;
    Carried damaged = message;
    const std::size_t bit = random_() % (damaged.payload.size() * 8);
    damaged.payload[bit / 8] = static_cast<std::uint8_t>(damaged.payload[bit / 8] ^ (1u << (bit % 8)));
    SendTo(damaged);
  } else {
    SendTo(message);
  }
  if (roll >= 90 && published_.size() > 1) {
    ++done_.replayed;
    // The last entry is the message in hand, so it is left out of the draw; with two published,
    // only the first can be replayed.
    SendTo(published_[random_() % (published_.size() - 1)]);
  }
  for (const Carried& late : held_) SendTo(late);
  held_.clear();
}

void HostileBroker::SendTo(const Carried& message) {
  std::vector<std::uint8_t> body{static_cast<std::uint8_t>(message.topic.size() >> 8),
                                 static_cast<std::uint8_t>(message.topic.size() & 255)};
  body.insert(body.end(), message.topic.begin(), message.topic.end());
  body.insert(body.end(), message.payload.begin(), message.payload.end());
  const auto packet = Packet(0x30, body);
  for (Client& client : clients_) {
    if (client.subscribed) Send(client, packet);
  }
}

}  // namespace astrion::e2e
