/*
 * Carries a byte stream between the game and a room by way of an MQTT broker, on one background
 * thread that runs a poll loop. Bytes from Send gather in pending_, become chunks in link_ and
 * leave as frames through outbox_; frames from the broker enter at OnMessage and come out of link_
 * as calls to onByte_. Callers and the thread share these four under mutex_, while client_ belongs
 * to the thread until it is joined. The broker callbacks take mutex_, which is not recursive, so
 * the MQTT library is called without holding it.
 */
#include "platform/host/room_transport.h"

#include <mosquitto.h>
#include <poll.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>

namespace astrion {

namespace {

constexpr int kKeepAliveSeconds = 60;
constexpr RoomTime kConnectTimeout{5000};
constexpr RoomTime kRetryInterval{2000};
// Bytes written without a pause this long form one chunk: the game writes
// each of its lines and messages in one go.
constexpr RoomTime kChunkPause{2};
// libmosquitto's timers (keep-alive pings) want a look this often.
constexpr RoomTime kHousekeeping{kKeepAliveSeconds * 1000 / 2};

using SteadyClock = std::chrono::steady_clock;

template <std::size_t N>
std::array<std::uint8_t, N> RandomBytes() {
  std::array<std::uint8_t, N> bytes{};
  std::size_t filled = 0;
  while (filled < N) {
    const ssize_t got = ::getrandom(bytes.data() + filled, N - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::runtime_error("the system's random source is not available");
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

void InitLibraryOnce() {
  static std::once_flag initialised;
  std::call_once(initialised, [] { mosquitto_lib_init(); });
}

// Skips URLs that do not parse and falls back to the defaults when none is left, since
// GiveUpOnBroker divides by the list's size. The defaults are dereferenced unchecked, so each of
// them must parse.
std::vector<BrokerAddress> ParsedBrokers(const std::vector<std::string>& urls) {
  std::vector<BrokerAddress> brokers;
  for (const std::string& url : urls) {
    if (auto broker = ParseBrokerUrl(url)) brokers.push_back(std::move(*broker));
  }
  if (brokers.empty()) {
    for (const std::string_view url : kDefaultBrokers) brokers.push_back(*ParseBrokerUrl(url));
  }
  return brokers;
}

}  // namespace

// link_ keeps a reference to secrets_, so secrets_ must stay declared before it. Both callbacks
// run inside calls to link_, which are made under mutex_, so they touch outbox_ and onByte_
// without locking; onByte_ must therefore not call back into Send or StopReceiving.
RoomTransport::RoomTransport(const RoomSecret& secret, std::vector<std::string> brokers)
    : secrets_(RoomCodeText(secret)),
      brokers_(ParsedBrokers(brokers)),
      link_(
          secrets_, [this](std::vector<std::uint8_t> frame) { outbox_.push_back(std::move(frame)); },
          [this](std::span<const std::uint8_t> bytes) {
            if (!onByte_) return;
            for (const std::uint8_t byte : bytes) onByte_(byte);
          }) {}

RoomTransport::~RoomTransport() {
  stopping_ = true;
  wake_.Signal();
  {
    // Taking the lock lets a waiter that has just found stopping_ false reach its wait first;
    // otherwise the notification could fall between the two and be missed.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  DropClient();
}

void RoomTransport::StartOnce() {
  std::call_once(started_, [this] {
    InitLibraryOnce();
    thread_ = std::thread(&RoomTransport::Serve, this);
  });
}

void RoomTransport::Configure() {
  StartOnce();
  std::lock_guard lock(mutex_);
  link_.Discard();
  pending_.clear();
  changed_.notify_all();
}

void RoomTransport::StartReceiving(std::function<void(std::uint8_t)> onByte) {
  StartOnce();
  {
    std::lock_guard lock(mutex_);
    onByte_ = std::move(onByte);
    link_.Begin(RandomBytes<16>(), Now());
  }
  // Without this the thread could sleep on its old deadline, up to 30 seconds, before it ticks the
  // new session.
  wake_.Signal();
}

void RoomTransport::StopReceiving() {
  {
    std::lock_guard lock(mutex_);
    // The last bytes must reach the link before End closes the session, even if their 2 ms pause
    // is not over.
    FlushPending(Now());
    link_.End();
    onByte_ = nullptr;
  }
  wake_.Signal();
}

bool RoomTransport::Send(std::uint8_t byte, Microseconds timeout) {
  StartOnce();
  bool first = false;
  {
    std::unique_lock lock(mutex_);
    // Queued and pending bytes count together against 4096, so that a later flush fits: with 3584
    // queued and 511 pending the sum is 4095, one more byte is taken, and the full chunk of 512
    // fills the queue exactly.
    const auto hasSpace = [this] {
      return stopping_ || link_.QueuedBytes() + pending_.size() < kRoomQueueCapacity;
    };
    if (timeout > std::chrono::hours(24)) {
      changed_.wait(lock, hasSpace);
    } else if (!changed_.wait_for(lock, timeout, hasSpace)) {
      return false;
    }
    if (stopping_) return false;
    first = pending_.empty();
    pending_.push_back(byte);
    lastWrite_ = Now();
    if (pending_.size() == kRoomChunkLimit) FlushPending(lastWrite_);
  }
  // The thread is woken once per chunk, to time the pause that ends it.
  if (first) wake_.Signal();
  return true;
}

bool RoomTransport::Paired() {
  std::lock_guard lock(mutex_);
  return link_.Paired();
}

RoomDrops RoomTransport::Drops() {
  std::lock_guard lock(mutex_);
  return link_.Drops();
}

std::string RoomTransport::CheckBeforeStart(std::chrono::milliseconds connectTimeout,
                                            std::chrono::milliseconds look) {
  StartOnce();
  {
    std::unique_lock lock(mutex_);
    // Ends early on success, or once as many attempts have failed as there are brokers; with three
    // brokers, the third failure ends it.
    changed_.wait_for(lock, connectTimeout, [this] {
      return connected_.load() || stopping_ || failedAttempts_ >= brokers_.size();
    });
  }
  if (!connected_) {
    std::string tried;
    for (const BrokerAddress& broker : brokers_) tried += (tried.empty() ? "" : ", ") + broker.url;
    return std::string("astrion: the room's broker ") + (brokerRefused_ ? "refused the connection" : "cannot be reached") +
           " (tried " + tried + "; choose one with --broker URL)";
  }
  {
    std::lock_guard lock(mutex_);
    link_.Begin(RandomBytes<16>(), Now(), true);
  }
  wake_.Signal();
  bool full = false;
  {
    std::unique_lock lock(mutex_);
    // Only shutdown cuts this short, so notifications from arriving frames do not; the wait
    // releases mutex_, which lets OnMessage feed those frames to the link.
    changed_.wait_for(lock, look, [this] { return stopping_.load(); });
    full = link_.Full(Now());
    link_.End();
  }
  if (full) return "astrion: the room is full: two other players are playing in it (make a new one with --new-room)";
  return {};
}

RoomTime RoomTransport::Now() const {
  return std::chrono::duration_cast<RoomTime>(SteadyClock::now().time_since_epoch());
}

// ---- The transport's thread ----

void RoomTransport::FlushPending(RoomTime now) {
  if (pending_.empty()) return;
  // Send() left room for these bytes in the queue.
  link_.Queue(pending_, now);
  pending_.clear();
}

void RoomTransport::Serve() {
  while (!stopping_) {
    RoomTime now = Now();
    if (client_ == nullptr && now >= retryAt_) Connect();
    if (client_ != nullptr && !connected_ && now >= connectDeadline_) GiveUpOnBroker(now);
    RoomTime deadline = now + kHousekeeping;
    {
      std::lock_guard lock(mutex_);
      // With the last byte written at 100 ms, a turn at 101 leaves the chunk open and sets the
      // deadline to 102, when it is cut.
      if (!pending_.empty() && now - lastWrite_ >= kChunkPause) FlushPending(now);
      link_.Tick(now);
      if (!pending_.empty()) deadline = std::min(deadline, lastWrite_ + kChunkPause);
      deadline = std::min(deadline, link_.NextDeadline());
    }
    PublishOutbox();
    if (client_ == nullptr) deadline = std::min(deadline, retryAt_);
    if (client_ != nullptr && !connected_) deadline = std::min(deadline, connectDeadline_);

    // poll ignores a negative descriptor, so without a client only wake_ is watched.
    const int socket = client_ != nullptr ? mosquitto_socket(client_) : -1;
    const bool wantWrite = client_ != nullptr && mosquitto_want_write(client_);
    std::array<pollfd, 2> watched{{
        {wake_.Fd(), POLLIN, 0},
        {socket, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
    }};
    now = Now();
    const auto wait = deadline > now ? (deadline - now).count() : 0;
    const int ready = ::poll(watched.data(), watched.size(),
                             static_cast<int>(std::min<std::int64_t>(wait, kHousekeeping.count())));
    if (ready < 0 && errno != EINTR) continue;
    if ((watched[0].revents & POLLIN) != 0) wake_.Clear();
    if (client_ == nullptr) continue;
    int result = MOSQ_ERR_SUCCESS;
    if ((watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) result = mosquitto_loop_read(client_, 1);
    if (result == MOSQ_ERR_SUCCESS && (watched[1].revents & POLLOUT) != 0) {
      result = mosquitto_loop_write(client_, 1);
    }
    if (result == MOSQ_ERR_SUCCESS) result = mosquitto_loop_misc(client_);
    if (result != MOSQ_ERR_SUCCESS) {
      // A broker that was working is tried again first.
      if (connected_) {
        DropClient();
        retryAt_ = Now() + kRetryInterval;
      } else {
        GiveUpOnBroker(Now());
      }
    }
  }
  // The last frames (a bye when the program ends in a game) still go out.
  PublishOutbox();
  if (client_ != nullptr && connected_) {
    // No more polls follow, so the frames and then the disconnect are written out directly.
    mosquitto_loop_write(client_, 1);
    mosquitto_disconnect(client_);
    mosquitto_loop_write(client_, 1);
  }
}

void RoomTransport::Connect() {
  const BrokerAddress& broker = brokers_[brokerIndex_];
  // An MQTT broker drops an older client when another connects with the same id, so each
  // connection makes a random one.
  const std::string id = "astrion-" + Hex(RandomBytes<8>());
  client_ = mosquitto_new(id.c_str(), true, this);
  if (client_ == nullptr) {
    retryAt_ = Now() + kRetryInterval;
    return;
  }
  mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_int_option(client_, MOSQ_OPT_TCP_NODELAY, 1);
  if (broker.tls) mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
  mosquitto_connect_callback_set(client_, &RoomTransport::OnConnect);
  mosquitto_disconnect_callback_set(client_, &RoomTransport::OnDisconnect);
  mosquitto_message_callback_set(client_, &RoomTransport::OnMessage);
  // The connection only starts here: connected_ turns true in OnConnect, and Serve gives up if
  // that has not happened by this time.
  connectDeadline_ = Now() + kConnectTimeout;
  if (mosquitto_connect_async(client_, broker.host.c_str(), broker.port, kKeepAliveSeconds) != MOSQ_ERR_SUCCESS) {
    GiveUpOnBroker(Now());
  }
}

void RoomTransport::GiveUpOnBroker(RoomTime now) {
  DropClient();
  // With three brokers the index goes 0, 1, 2 and back to 0, where the 2000 ms pause falls; a
  // single broker pauses after each failure.
  brokerIndex_ = (brokerIndex_ + 1) % brokers_.size();
  // The next broker of the list at once; after the whole list, a pause.
  retryAt_ = brokerIndex_ == 0 ? now + kRetryInterval : now;
  ++failedAttempts_;
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void RoomTransport::DropClient() {
  if (client_ == nullptr) return;
  mosquitto_destroy(client_);
  client_ = nullptr;
  connected_ = false;
}

void RoomTransport::PublishOutbox() {
  std::vector<std::vector<std::uint8_t>> frames;
  {
    std::lock_guard lock(mutex_);
    frames.swap(outbox_);
  }
  // Frames that find no connection are lost; hellos and resends repeat them.
  if (!connected_ || client_ == nullptr) return;
  for (const auto& frame : frames) {
    // Delivery level 1 may repeat a frame, which the link's counters are there to detect; false
    // keeps the broker from storing it for later subscribers.
    mosquitto_publish(client_, nullptr, secrets_.topic.c_str(), static_cast<int>(frame.size()), frame.data(), 1,
                      false);
  }
}

void RoomTransport::OnConnect(mosquitto* client, void* self, int result) {
  auto* transport = static_cast<RoomTransport*>(self);
  if (result != 0) {
    transport->brokerRefused_ = true;
    return;
  }
  // The client was made with a clean session, so the broker remembers no subscription and each
  // connection has to ask again.
  mosquitto_subscribe(client, nullptr, transport->secrets_.topic.c_str(), 1);
  transport->connected_ = true;
  transport->everConnected_ = true;
  std::lock_guard lock(transport->mutex_);
  transport->link_.Nudge(transport->Now());
  transport->changed_.notify_all();
}

void RoomTransport::OnDisconnect(mosquitto* /*client*/, void* self, int /*result*/) {
  static_cast<RoomTransport*>(self)->connected_ = false;
}

void RoomTransport::OnMessage(mosquitto* /*client*/, void* self, const mosquitto_message* message) {
  auto* transport = static_cast<RoomTransport*>(self);
  if (message->payloadlen <= 0 || message->payload == nullptr) return;
  const std::span frame(static_cast<const std::uint8_t*>(message->payload),
                        static_cast<std::size_t>(message->payloadlen));
  {
    // Our own frames come back too, since the client subscribes to the topic it publishes on; the
    // link is handed them like any others.
    std::lock_guard lock(transport->mutex_);
    transport->link_.Receive(frame, transport->Now());
    transport->changed_.notify_all();
  }
}

}  // namespace astrion
