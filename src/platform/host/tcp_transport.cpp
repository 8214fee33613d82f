/*
 * Runs one background thread that owns the sockets and moves bytes between a peer and two fixed
 * buffers, each behind its own mutex. The first use starts that thread through StartOnce; after
 * that, the public calls change flags or buffers, and those that need the thread to act signal
 * wake_. Serve is its loop: each pass brings the sockets in line with open_ and opening_, sleeps
 * in poll, then reads, writes or accepts. Numbering the openings lets the thread tell a peer of an
 * earlier opening from one of the current opening.
 */
#include "platform/host/tcp_transport.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace astrion {

namespace {

constexpr int kListenRetryMs = 500;
constexpr int kConnectRetryMs = 200;
constexpr int kConnectTimeoutMs = 3000;
constexpr std::size_t kReadChunk = 512;

using SteadyClock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as no limit. Part of a millisecond counts as
// 0.
int MillisecondsUntil(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Without this the system may hold a small write back until earlier data is acknowledged, which
// would delay single bytes.
void SetNoDelay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Closing with a zero linger resets the connection: the caller is told at
// once that it was refused rather than left waiting.
void Refuse(int fd) {
  const linger reset{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(fd);
}

// Frees the result of getaddrinfo on every way out of the function that holds it.
struct AddressList {
  addrinfo* first = nullptr;
  ~AddressList() {
    if (first != nullptr) ::freeaddrinfo(first);
  }
};

}  // namespace

TcpTransport::TcpTransport(Role role, std::string host, std::string port)
    : role_(role), host_(std::move(host)), port_(std::move(port)) {}

TcpTransport::~TcpTransport() {
  stopping_ = true;
  {
    // stopping_ is set without this lock. Taking it before the notify means that a Send either
    // sees the flag or is already waiting and gets woken.
    std::lock_guard lock(outgoingMutex_);
    outgoingSpace_.notify_all();
  }
  wake_.Signal();
  // The sockets are closed only after the join, as the thread uses them until it ends.
  if (thread_.joinable()) thread_.join();
  if (peerFd_ >= 0) ::close(peerFd_);
  if (listenFd_ >= 0) ::close(listenFd_);
}

void TcpTransport::StartOnce() {
  std::call_once(started_, [this] {
    // Bound right away, so a peer that connects from now on is taken.
    if (role_ == Role::kListen) listenFd_ = OpenListener(&listenProblem_);
    // Started last, so the thread finds the result of the first attempt to listen. Callers that
    // arrive together all wait in call_once until this is done.
    thread_ = std::thread(&TcpTransport::Serve, this);
  });
}

void TcpTransport::Configure() {
  StartOnce();
  {
    std::lock_guard lock(receiveMutex_);
    heldSize_ = 0;
  }
  std::lock_guard lock(outgoingMutex_);
  outgoingSize_ = 0;
  // Tells a WriteToPeer that is between its copy and its removal that the queue it copied is gone.
  ++outgoingDiscards_;
  outgoingSpace_.notify_all();
}

void TcpTransport::StartReceiving(std::function<void(std::uint8_t)> onByte) {
  StartOnce();
  {
    std::lock_guard lock(receiveMutex_);
    onByte_ = std::move(onByte);
  }
  // The first opening is number 1, so the zeros in guardOpening_, callerOpening_ and cutOpening_
  // match no opening.
  ++opening_;
  open_ = true;
  // The transport's thread hands over what is held, so that the caller never
  // runs `onByte` itself.
  wake_.Signal();
}

void TcpTransport::StopReceiving() {
  open_ = false;
  {
    std::lock_guard lock(receiveMutex_);
    onByte_ = nullptr;
  }
  wake_.Signal();  // the transport's thread hangs up
}

// True means that the byte is queued, not that it has been sent; false means that no space came
// free in time or that the transport is ending.
bool TcpTransport::Send(std::uint8_t byte, Microseconds timeout) {
  StartOnce();
  {
    std::unique_lock lock(outgoingMutex_);
    const auto hasSpace = [this] { return stopping_ || outgoingSize_ < outgoing_.size(); };
    // Adding a huge timeout to the current time could overflow, so anything beyond a day waits
    // without a limit.
    if (timeout > std::chrono::hours(24)) {
      outgoingSpace_.wait(lock, hasSpace);
    } else if (!outgoingSpace_.wait_for(lock, timeout, hasSpace)) {
      return false;
    }
    // Stopping also ends the wait, perhaps with the queue still full, so this check must come
    // before the store.
    if (stopping_) return false;
    outgoing_[outgoingSize_++] = byte;
  }
  wake_.Signal();
  return true;
}

// Reads listenProblem_ without a lock: only the attempt inside StartOnce writes it, and the
// thread's later attempts pass no string.
std::string TcpTransport::ListenNow() {
  StartOnce();
  return role_ == Role::kListen && listenFd_ < 0 ? listenProblem_ : std::string();
}

int TcpTransport::BoundPort() { return boundPort_; }

bool TcpTransport::PeerConnected() { return peerFd_ >= 0; }

// ---- The transport's thread ----

void TcpTransport::Serve() {
  bool justDropped = false;
  while (!stopping_) {
    // Hands bytes held from earlier to a receiver that has just been set, even if the peer sends
    // nothing more.
    Deliver(nullptr, 0);
    // Read once for the whole pass. After a quick close and reopen open_ is true again, and only
    // the changed number shows that the peer is an old one.
    const std::uint64_t opening = opening_;
    if (open_ && guardOpening_ != opening) {
      guard_.Reset(SteadyClock::now());
      guardOpening_ = opening;
    }
    // Nobody uses the line: hang up, so that nothing is read for nobody and
    // the next set-up starts on a line of its own.
    if (peerFd_ >= 0 && (!open_ || peerOpening_ != opening)) DropPeer();
    if (role_ == Role::kListen && listenFd_ < 0) {
      listenFd_ = OpenListener();
      if (listenFd_ < 0) PauseUnlessStopped(kListenRetryMs);
      continue;
    }
    if (role_ == Role::kConnect && peerFd_ < 0) {
      // With the port closed, or the peer cut off for flooding in this opening, there is nobody to
      // call until a signal comes.
      if (!open_ || cutOpening_ == opening) {
        WaitForWake();
        continue;
      }
      // A listener that keeps refusing must not make this a busy loop.
      if (justDropped) PauseUnlessStopped(kConnectRetryMs);
      justDropped = false;
      peerFd_ = ConnectToPeer();
      // Connecting can take seconds. The number from the start of the pass is kept, so if the port
      // was reopened meanwhile, the next pass drops this connection.
      peerOpening_ = opening;
      if (peerFd_ < 0) PauseUnlessStopped(kConnectRetryMs);
      continue;
    }
    bool wantWrite = false;
    {
      std::lock_guard lock(outgoingMutex_);
      // POLLOUT is asked for only with bytes queued; an idle socket is nearly always writable and
      // would make the loop spin.
      wantWrite = outgoingSize_ > 0;
    }
    const int peer = peerFd_;
    std::array<pollfd, 3> watched{{
        {wake_.Fd(), POLLIN, 0},
        {listenFd_, POLLIN, 0},
        {peer, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
    }};
    // There is no timeout, so a change that the thread must act on needs a Signal. poll skips
    // negative descriptors, so a missing listener or peer needs no case of its own.
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      PauseUnlessStopped(kConnectRetryMs);
      continue;
    }
    // Cleared before the next pass reads the flags again, so a signal that comes later still ends
    // the next poll.
    if ((watched[0].revents & POLLIN) != 0) wake_.Clear();
    // The peer first: a drop seen in the same poll as a new caller frees the
    // line for that caller.
    if (peer >= 0 && watched[2].revents != 0) {
      if ((watched[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadFromPeer();
      // ReadFromPeer may have dropped the peer, hence the second look at peerFd_.
      if (peerFd_ >= 0 && (watched[2].revents & POLLOUT) != 0) WriteToPeer();
      justDropped = peerFd_ < 0;
    }
    if ((watched[1].revents & POLLIN) != 0) Accept();
  }
}

int TcpTransport::OpenListener(std::string* whyNot) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  AddressList addresses;
  if (const int failure = ::getaddrinfo(host_.empty() ? nullptr : host_.c_str(), port_.c_str(), &hints,
                                        &addresses.first);
      failure != 0) {
    if (whyNot != nullptr) *whyNot = ::gai_strerror(failure);
    return -1;
  }
  // For every interface prefer one IPv6 socket that also takes IPv4 peers.
  std::vector<addrinfo*> candidates;
  for (addrinfo* a = addresses.first; a != nullptr; a = a->ai_next) {
    if (host_.empty() && a->ai_family == AF_INET6) {
      candidates.insert(candidates.begin(), a);
    } else {
      candidates.push_back(a);
    }
  }
  for (const addrinfo* a : candidates) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            a->ai_protocol);
    if (fd < 0) continue;
    const int on = 1;
    const int off = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (a->ai_family == AF_INET6 && host_.empty()) {
      ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1) == 0) {
      sockaddr_storage bound{};
      socklen_t length = sizeof bound;
      // Asks the system for the port actually bound, which differs from the one requested when
      // that was 0.
      if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        const in_port_t port = bound.ss_family == AF_INET6
                                   ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                   : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port;
        boundPort_ = ntohs(port);
      }
      return fd;
    }
    // Saved before the close, which may change errno. With several addresses the last failure is
    // the one reported.
    if (whyNot != nullptr) *whyNot = std::strerror(errno);
    ::close(fd);
  }
  return -1;
}

// Tries the addresses in turn, each for up to kConnectTimeoutMs: three that never answer take
// about 9 seconds. Returns -1 if none connects or the transport is stopping.
int TcpTransport::ConnectToPeer() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  AddressList addresses;
  if (::getaddrinfo(host_.c_str(), port_.c_str(), &hints, &addresses.first) != 0) return -1;
  for (addrinfo* a = addresses.first; a != nullptr && !stopping_; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            a->ai_protocol);
    if (fd < 0) continue;
    bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS) {
      const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
      while (!stopping_) {
        std::array<pollfd, 2> watched{{{fd, POLLOUT, 0}, {wake_.Fd(), POLLIN, 0}}};
        const int ready = ::poll(watched.data(), watched.size(), MillisecondsUntil(deadline));
        if (ready == 0) break;
        if (ready < 0 && errno != EINTR) break;
        // Only stopping_ ends the wait early. Other signals can be cleared here, because Serve
        // reads all flags again before it next sleeps.
        if ((watched[1].revents & POLLIN) != 0) wake_.Clear();
        if (watched[0].revents != 0) {
          int error = 0;
          socklen_t length = sizeof error;
          // A socket also becomes writable when the connection fails; SO_ERROR tells the two
          // apart.
          connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
          break;
        }
      }
    }
    if (connected && !stopping_) {
      SetNoDelay(fd);
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

void TcpTransport::Accept() {
  const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  if (peerFd_ >= 0) {
    // A peer that has hung up but was not read yet no longer holds the line.
    std::uint8_t next = 0;
    // Peeks, so that a waiting byte stays for ReadFromPeer. A result of 0 means the peer has
    // closed, and EAGAIN that it is merely quiet.
    const ssize_t waiting = ::recv(peerFd_, &next, 1, MSG_PEEK | MSG_DONTWAIT);
    if (waiting == 0 || (waiting < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      DropPeer();
    }
  }
  const std::uint64_t opening = opening_;
  // In opening 3 the first caller taken sets callerOpening_ to 3, so a second is refused even
  // after the first has gone; opening 4 takes one again.
  if (!open_ || peerFd_ >= 0 || callerOpening_ == opening) {
    Refuse(fd);
    return;
  }
  SetNoDelay(fd);
  peerFd_ = fd;
  peerOpening_ = opening;
  callerOpening_ = opening;
}

void TcpTransport::ReadFromPeer() {
  std::array<std::uint8_t, kReadChunk> chunk{};
  const ssize_t got = ::recv(peerFd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
  if (got > 0) {
    // The chunk that breaks the limit is not delivered at all. Setting cutOpening_ keeps a
    // connector from calling again, and callerOpening_ keeps a listener from taking another
    // caller.
    if (open_ && !guard_.Admit(static_cast<std::size_t>(got), SteadyClock::now())) {
      cutOpening_ = opening_;
      callerOpening_ = opening_;
      DropPeer();
      return;
    }
    Deliver(chunk.data(), static_cast<std::size_t>(got));
  } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    DropPeer();
  }
}

void TcpTransport::WriteToPeer() {
  std::array<std::uint8_t, kOutgoingCapacity> chunk{};
  std::size_t count = 0;
  std::uint64_t discards = 0;
  {
    std::lock_guard lock(outgoingMutex_);
    count = outgoingSize_;
    discards = outgoingDiscards_;
    // Copied so that the send runs without the lock and does not hold up Send.
    std::memcpy(chunk.data(), outgoing_.data(), count);
  }
  const ssize_t sent = ::send(peerFd_, chunk.data(), count, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (sent < 0) {
    // The bytes stay queued on any failure, for the next try or the next peer.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) DropPeer();
    return;
  }
  std::lock_guard lock(outgoingMutex_);
  if (discards != outgoingDiscards_) return;  // what was sent is gone from the queue already
  const auto done = static_cast<std::size_t>(sent);
  // Send may have added bytes meanwhile. With 10 copied, 6 sent and 3 added, the 7 left of 13 move
  // to the front.
  std::memmove(outgoing_.data(), outgoing_.data() + done, outgoingSize_ - done);
  outgoingSize_ -= done;
  outgoingSpace_.notify_all();
}

void TcpTransport::DropPeer() {
  ::close(peerFd_);
  // The value -1 marks the line as free. Queued and held bytes are left alone.
  peerFd_ = -1;
}

void TcpTransport::Deliver(const std::uint8_t* bytes, std::size_t count) {
  std::lock_guard lock(receiveMutex_);
  if (!onByte_) {
    // Nobody receives: keep what fits, like a line whose far end overruns.
    const std::size_t kept = std::min(count, held_.size() - heldSize_);
    // Bytes beyond the space are lost: with 4000 of 4096 held, 200 arriving leave 96 kept. The
    // check also covers the call with a null pointer and no bytes.
    if (kept > 0) std::memcpy(held_.data() + heldSize_, bytes, kept);
    heldSize_ += kept;
    return;
  }
  // Held bytes go first, to keep the order of arrival.
  for (std::size_t i = 0; i < heldSize_; ++i) onByte_(held_[i]);
  heldSize_ = 0;
  for (std::size_t i = 0; i < count; ++i) onByte_(bytes[i]);
}

void TcpTransport::WaitForWake() {
  pollfd watched{wake_.Fd(), POLLIN, 0};
  if (::poll(&watched, 1, -1) > 0) wake_.Clear();
}

// A signal does not shorten the pause unless stopping_ is set; the loop sleeps on for the time
// left.
void TcpTransport::PauseUnlessStopped(int milliseconds) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
  while (!stopping_) {
    const int left = MillisecondsUntil(deadline);
    if (left == 0) return;
    pollfd watched{wake_.Fd(), POLLIN, 0};
    if (::poll(&watched, 1, left) > 0) wake_.Clear();
  }
}

}  // namespace astrion
