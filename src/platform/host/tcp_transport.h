// A COM port carried over TCP: a raw virtual null-modem cable. One side
// connects (and keeps trying until the peer listens, again after a drop), the
// other listens for one peer at a time. Bytes go both ways unchanged.
//
// The line is up only while the port is open (from StartReceiving to
// StopReceiving: a two-player set-up or game): closing the port hangs up, and
// a connector calls only while the port is open. A listener takes one caller
// per opening: callers at any other time, and after that caller dropped, are
// refused. A peer that sends more than a game can use (see FloodGuard) is
// hung up on, and not taken or called again until the next opening.
//
// Bytes sent while no peer is connected wait, up to kOutgoingCapacity, and go
// out when one connects, so the two machines may start in either order. Bytes
// that arrive while nobody receives are held, up to kHeldCapacity, for the
// next receiver. Configure discards them, and the bytes not yet sent, as a
// UART set up afresh would.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/host/flood_guard.h"
#include "platform/host/wake_event.h"
#include "platform/serial_port.h"

namespace astrion {

inline constexpr std::size_t kOutgoingCapacity = 4096;
inline constexpr std::size_t kHeldCapacity = 4096;

class TcpTransport final : public ByteTransport {
 public:
  enum class Role { kConnect, kListen };

  // `host` empty with kListen: every interface. Nothing happens on the
  // network before the first use; a listener is then bound and kept to the end.
  TcpTransport(Role role, std::string host, std::string port);
  ~TcpTransport() override;
  TcpTransport(const TcpTransport&) = delete;
  TcpTransport& operator=(const TcpTransport&) = delete;

  void Configure() override;
  // `onByte` runs on the transport's thread. StopReceiving waits for a call in
  // progress, so it must not be called while holding a lock `onByte` takes.
  void StartReceiving(std::function<void(std::uint8_t)> onByte) override;
  void StopReceiving() override;
  bool Send(std::uint8_t byte, Microseconds timeout) override;

  // A listener binds its port now, if it has not yet; empty when it holds
  // it, else why it cannot (as the system says). A connecting one: empty.
  std::string ListenNow();

  // The port number the listener is bound to; 0 while it is not bound.
  int BoundPort();
  bool PeerConnected();

 private:
  void StartOnce();
  void Serve();
  int OpenListener(std::string* whyNot = nullptr);
  int ConnectToPeer();
  void Accept();
  void ReadFromPeer();
  void WriteToPeer();
  void DropPeer();
  void Deliver(const std::uint8_t* bytes, std::size_t count);
  void PauseUnlessStopped(int milliseconds);
  void WaitForWake();

  const Role role_;
  const std::string host_;
  const std::string port_;

  std::once_flag started_;
  // Why the first attempt to listen failed; written before the thread starts.
  std::string listenProblem_;
  std::atomic<bool> stopping_{false};
  WakeEvent wake_;
  std::thread thread_;

  // The port's openings, counted; open_ while one lasts.
  std::atomic<bool> open_{false};
  std::atomic<std::uint64_t> opening_{0};
  // The opening whose caller the peer is or was (transport's thread only).
  std::uint64_t callerOpening_ = 0;
  // The opening the connected peer belongs to.
  std::uint64_t peerOpening_ = 0;
  // What the peer may still send in this opening, and the opening whose peer
  // overdrew it (transport's thread only).
  FloodGuard guard_;
  std::uint64_t guardOpening_ = 0;
  std::uint64_t cutOpening_ = 0;

  // Sockets: set up and used by the transport's thread, read by the queries.
  std::atomic<int> listenFd_{-1};
  std::atomic<int> peerFd_{-1};
  std::atomic<int> boundPort_{0};

  std::mutex outgoingMutex_;
  std::condition_variable outgoingSpace_;
  std::array<std::uint8_t, kOutgoingCapacity> outgoing_{};
  std::size_t outgoingSize_ = 0;
  // Counts the discards of Configure, so that a write in flight does not
  // remove bytes queued after one.
  std::uint64_t outgoingDiscards_ = 0;

  std::mutex receiveMutex_;
  std::function<void(std::uint8_t)> onByte_;
  std::array<std::uint8_t, kHeldCapacity> held_{};
  std::size_t heldSize_ = 0;
};

}  // namespace astrion
