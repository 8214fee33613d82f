// The room's link layer, without any I/O: the sessions, their pairing, the
// sealed frames and the reliable, ordered byte stream on top of a broker
// that may lose, repeat, reorder or forge messages. The transport feeds it
// frames, bytes and the time, and carries out what it hands back.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "platform/host/room_crypto.h"

namespace astrion {

inline constexpr std::size_t kRoomHeaderSize = 42;
inline constexpr std::size_t kRoomChunkLimit = 512;
inline constexpr std::size_t kRoomQueueCapacity = 4096;
inline constexpr std::size_t kRoomFrameLimit = kRoomHeaderSize + 16 + kRoomChunkLimit + kGcmTagSize;

using RoomTime = std::chrono::milliseconds;

// Frames dropped, by why.
struct RoomDrops {
  std::uint64_t unreadable = 0;  // malformed, or failed authentication
  std::uint64_t replayed = 0;    // a counter seen before, or too old
  std::uint64_t foreign = 0;     // of another session, a third player, no session
  std::uint64_t misordered = 0;  // a chunk seen before, or after a gap
};

class RoomLink {
 public:
  using Publish = std::function<void(std::vector<std::uint8_t> frame)>;
  using Deliver = std::function<void(std::span<const std::uint8_t> bytes)>;

  RoomLink(const RoomSecrets& secrets, Publish publish, Deliver deliver);

  // A session lasts from the port's opening to its closing. A probing
  // session only looks whether two others hold the room: it pairs with
  // nobody, so that a player waiting in the room is not taken by it.
  void Begin(const SessionId& fresh, RoomTime now, bool probing = false);
  void End();
  bool InSession() const { return inSession_; }
  bool Paired() const { return paired_; }
  // Two other players hold the room, as last seen.
  bool Full(RoomTime now) const;

  // One chunk of the game's bytes (at most kRoomChunkLimit); false, and
  // nothing taken, when the queue has no room for it.
  bool Queue(std::span<const std::uint8_t> bytes, RoomTime now);
  std::size_t QueuedBytes() const { return queuedBytes_; }
  void Discard();

  void Receive(std::span<const std::uint8_t> frame, RoomTime now);
  // Sends what is due: hellos while unpaired, resends while chunks wait.
  void Tick(RoomTime now);
  // After a (re)connection: what waits goes out at the next Tick.
  void Nudge(RoomTime now);
  // When Tick next has something to do; RoomTime::max() for never.
  RoomTime NextDeadline() const;

  const RoomDrops& Drops() const { return drops_; }

 private:
  enum Kind : std::uint8_t { kHello = 1, kData = 2, kBye = 3 };
  struct Chunk {
    std::uint64_t number = 0;  // 0 until the session is paired
    std::vector<std::uint8_t> bytes;
  };
  struct SeenPair {
    SessionId from{};
    SessionId to{};
    RoomTime when{};
  };

  void SendFrame(Kind kind, const SessionId& to, std::span<const std::uint8_t> plaintext);
  void SendHello(const SessionId& to);
  void SendData(std::uint64_t chunk, std::span<const std::uint8_t> payload, RoomTime now);
  void ReceiveHello(const SessionId& from, const SessionId& to, RoomTime now);
  void ReceiveSealed(Kind kind, std::uint64_t counter, std::span<const std::uint8_t> frame, RoomTime now);
  void PairWith(const SessionId& peer, RoomTime now);
  void Unpair();
  void NumberAndSendWaiting(RoomTime now);
  bool CounterFresh(std::uint64_t counter) const;
  void NoteCounter(std::uint64_t counter);

  const RoomSecrets& secrets_;
  Publish publish_;
  Deliver deliver_;

  bool inSession_ = false;
  bool probing_ = false;
  SessionId me_{};
  RoomKey myHelloKey_{};
  std::uint64_t counter_ = 0;
  RoomTime helloDue_{RoomTime::max()};

  bool paired_ = false;
  SessionId peer_{};
  RoomKey sendKey_{};
  RoomKey receiveKey_{};
  std::uint64_t nextChunk_ = 1;     // the number the next chunk sent gets
  std::uint64_t expectedChunk_ = 1;  // the next chunk number the peer's stream holds
  std::uint64_t highestCounter_ = 0;
  std::uint64_t counterWindow_ = 0;  // bit k: highestCounter_ - k was seen
  RoomTime resendDue_{RoomTime::max()};

  std::deque<Chunk> queue_;
  std::size_t queuedBytes_ = 0;
  std::array<SeenPair, 8> seenPairs_{};
  std::size_t nextSeenPair_ = 0;
  RoomDrops drops_;
};

}  // namespace astrion
