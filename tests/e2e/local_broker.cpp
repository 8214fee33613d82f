/*
 * Runs a real mosquitto as a child process for the tests and reads back what passed through it.
 * The broker's config is written once into a temporary folder; starting forks and then polls until
 * a connection succeeds, so a stopped broker can come back on the same port. The listener gathers
 * messages on the mosquitto library's own thread, under a mutex, and hands out copies. From such
 * copies the decoder opens the frames of one room and joins their chunks into one byte stream per
 * direction.
 */
#include "local_broker.h"

#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/host/room_crypto.h"
#include "terminal_harness.h"

namespace astrion::e2e {

namespace {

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

std::string Hex(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Big-endian: the bytes 0 0 0 0 0 0 1 2 give 1 * 256 + 2 = 258.
std::uint64_t Number(const std::uint8_t* at) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | at[i];
  return value;
}

}  // namespace

LocalBroker::LocalBroker() {
  port_ = FreeLoopbackPort();
  // Two draws may give the same port, so the second is repeated until it differs. Both must be set
  // before Prepare, which writes them into the config.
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
  config << "allow_anonymous true\npersistence false\nlog_dest none\n";
  // Flushed to disk before the fork, as the child reads the file by its path.
  config.close();
  if (!Start()) throw std::runtime_error("mosquitto did not start");
}

bool LocalBroker::Accepting() const {
  if (netns_.empty()) return Accepts(port_);
  // A connect from this process would go out from its own namespace, so a bash inside the broker's
  // namespace tries the port, and its exit status is the answer.
  const std::string probe = "ip netns exec " + netns_ + " bash -c 'exec 3<>/dev/tcp/" + address_ + "/" +
                            std::to_string(port_) + "' 2>/dev/null";
  return std::system(probe.c_str()) == 0;
}

LocalBroker::~LocalBroker() {
  Stop();
  // With an error code remove_all reports a failure instead of throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool LocalBroker::Start() {
  pid_ = ::fork();
  if (pid_ == 0) {
    const std::string config = (folder_ / "mosquitto.conf").string();
    if (netns_.empty()) {
      ::execl("/usr/sbin/mosquitto", "mosquitto", "-c", config.c_str(), static_cast<char*>(nullptr));
    } else {
      ::execl("/usr/sbin/ip", "ip", "netns", "exec", netns_.c_str(), "/usr/sbin/mosquitto", "-c", config.c_str(),
              static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  // 200 tries with 20 ms between them make about 4 s, plus the time the probes take. A child whose
  // exec failed shows here only as probes that fail.
  for (int i = 0; i < 200; ++i) {
    if (Accepting()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void LocalBroker::Stop() {
  // Makes a second Stop harmless, and keeps -1 from reaching kill, where it would address every
  // process this one may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

BrokerListener::BrokerListener(int port) {
  mosquitto_lib_init();
  client_ = mosquitto_new(nullptr, true, this);
  mosquitto_connect_callback_set(client_, [](mosquitto* client, void*, int result) {
    // Done on each connect rather than once: the session is a clean one, so a broker that comes
    // back no longer knows the subscription.
    if (result == 0) mosquitto_subscribe(client, nullptr, "#", 1);
  });
  mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* message) {
    auto* listener = static_cast<BrokerListener*>(self);
    const auto* bytes = static_cast<const std::uint8_t*>(message->payload);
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
    // Layout as read here: byte 1 is the kind, 2 to 17 the sender, 18 to 33 the receiver, 34 to 41
    // the changing part of the nonce, and from 42 on the sealed data. 58 is that 42-byte header
    // plus a 16-byte GCM tag.
    if (message.topic != secrets.topic || frame.size() < 58 || frame[1] != 2) continue;
    SessionId from{}, to{};
    std::copy(frame.begin() + 2, frame.begin() + 18, from.begin());
    std::copy(frame.begin() + 18, frame.begin() + 34, to.begin());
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
    auto& direction = chunks[{Hex(from), Hex(to)}];
    // The first copy of a chunk is kept; a later one is only compared with it, so a resend never
    // lengthens the stream.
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
      // The map yields the numbers in ascending order, from 1 if none is missing. With 1, 2, 4 the
      // third step compares 4 with 3 and sets the flag; the payloads are still joined. Chunks lost
      // after the highest number seen leave no trace here.
      if (number != expected++) result.gap = true;
      stream.insert(stream.end(), payload.begin(), payload.end());
    }
  }
  return result;
}

}  // namespace astrion::e2e
