/*
 * Speaks the set-up and game lines by hand over a loopback TCP socket. The constructor opens the
 * listening socket, Accept takes one caller at a time, and Send, ReadLine and HungUp work on that
 * caller, each under a single deadline however many steps it needs. Close drops only the caller,
 * so a test can Accept again on the same port. Without a caller `peer_` is -1, which poll ignores,
 * so a read waits out its bound and returns false.
 */
#include "scripted_peer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "support/loopback_port.h"

namespace astrion::e2e {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as no limit at all.
int MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ScriptedPeer::ScriptedPeer() {
  listener_ = testing::ListenOnLoopback(4, port_);
}

ScriptedPeer::~ScriptedPeer() {
  Close();
  ::close(listener_);
}

std::string ScriptedPeer::Device() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

bool ScriptedPeer::Accept(std::chrono::milliseconds bound) {
  Close();
  pollfd waiting{listener_, POLLIN, 0};
  if (::poll(&waiting, 1, static_cast<int>(bound.count())) <= 0) return false;
  peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  const int on = 1;
  if (peer_ >= 0) ::setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return peer_ >= 0;
}

bool ScriptedPeer::SetUpAsServer(const std::string& name) {
  std::string line;
  // The order of the conditions is the order of the dialogue; the first failure ends it.
  if (!Send("server\n") || !ReadLine(line) || line != "client") return false;
  if (!ReadLine(line) || !Send(name + "\n")) return false;
  for (int plane = 0; plane < 10; ++plane) {
    if (!Send(std::string(100, '\0') + "\n") || !ReadLine(line) || line != "OK") return false;
  }
  return true;
}

bool ScriptedPeer::Send(std::string_view bytes, std::chrono::milliseconds bound) {
  const auto deadline = SteadyClock::now() + bound;
  while (!bytes.empty()) {
    pollfd writable{peer_, POLLOUT, 0};
    if (::poll(&writable, 1, MillisecondsLeft(deadline)) <= 0) return false;
    // The socket may take only a part: of 101 bytes perhaps 60, and the loop goes on with 41.
    // MSG_DONTWAIT keeps the call within the bound, MSG_NOSIGNAL turns a hang-up into an error
    // instead of a SIGPIPE that ends the test.
    const ssize_t sent = ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool ScriptedPeer::ReadLine(std::string& line, std::chrono::milliseconds bound) {
  const auto deadline = SteadyClock::now() + bound;
  line.clear();
  for (;;) {
    pollfd readable{peer_, POLLIN, 0};
    if (::poll(&readable, 1, MillisecondsLeft(deadline)) <= 0) return false;
    // One byte at a time, so that nothing after the newline is taken from the next call.
    char byte = 0;
    if (::recv(peer_, &byte, 1, 0) != 1) return false;
    if (byte == '\n') return true;
    line.push_back(byte);
  }
}

bool ScriptedPeer::HungUp(std::chrono::milliseconds bound) {
  const auto deadline = SteadyClock::now() + bound;
  std::array<char, 4096> unused{};
  for (;;) {
    pollfd readable{peer_, POLLIN, 0};
    if (::poll(&readable, 1, MillisecondsLeft(deadline)) <= 0) return false;
    // Data still waiting hides the end of the connection, so it is drained first; an orderly end
    // (0) and an error both count as hung up.
    if (::recv(peer_, unused.data(), unused.size(), 0) <= 0) return true;
  }
}

void ScriptedPeer::Close() {
  if (peer_ >= 0) ::close(peer_);
  peer_ = -1;
}

}  // namespace astrion::e2e
