/*
 * Pairs two players of a room over a channel that all of them hear, and carries bytes between them
 * in order. Unpaired, a link sends hellos to anyone until one comes back addressed to it; PairWith
 * then derives a key for each direction and numbers the waiting chunks. Receive checks and opens
 * each frame; acknowledgements take chunks off queue_, and Tick sends again what is left. The
 * caller supplies the time and calls Tick when NextDeadline is due. Begin needs an id not used
 * before: the frame counter restarts there, and only new keys keep nonces from repeating.
 */
#include "platform/host/room_link.h"

#include <algorithm>

namespace astrion {

namespace {

constexpr std::uint8_t kVersion = 1;
constexpr RoomTime kHelloInterval{2000};
constexpr RoomTime kResendInterval{1000};
constexpr RoomTime kFullMemory{10000};
constexpr std::size_t kDataPrefix = 16;  // ack and chunk number
constexpr std::uint64_t kReplayWindow = 64;
constexpr SessionId kAnyone{};

void PutNumber(std::uint8_t* at, std::uint64_t value) {
  for (int i = 7; i >= 0; --i) {
    at[i] = static_cast<std::uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

std::uint64_t GetNumber(const std::uint8_t* at) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | at[i];
  return value;
}

SessionId GetId(const std::uint8_t* at) {
  SessionId id{};
  std::copy(at, at + id.size(), id.begin());
  return id;
}

// Byte 0 is the kind, bytes 4 to 11 the counter. counter_ grows with each frame sent, whatever its
// kind, so no nonce repeats within a session.
GcmNonce NonceOf(std::uint8_t kind, std::uint64_t counter) {
  GcmNonce nonce{};
  nonce[0] = kind;
  PutNumber(nonce.data() + 4, counter);
  return nonce;
}

}  // namespace

RoomLink::RoomLink(const RoomSecrets& secrets, Publish publish, Deliver deliver)
    : secrets_(secrets), publish_(std::move(publish)), deliver_(std::move(deliver)) {}

void RoomLink::Begin(const SessionId& fresh, RoomTime now, bool probing) {
  Unpair();
  inSession_ = true;
  probing_ = probing;
  me_ = fresh;
  myHelloKey_ = secrets_.HelloKey(me_);
  counter_ = 0;
  SendHello(kAnyone);
  helloDue_ = probing ? RoomTime::max() : now + kHelloInterval;
}

void RoomLink::End() {
  // The bye needs peer_ and sendKey_, so it goes before Unpair. Chunks still queued stay,
  // unnumbered, for the next pairing.
  if (paired_) SendFrame(kBye, peer_, {});
  Unpair();
  inSession_ = false;
  helloDue_ = RoomTime::max();
}

bool RoomLink::Full(RoomTime now) const {
  if (paired_) return false;
  // One direction is not enough: full means A was seen addressing B and B addressing A, both
  // within the last 10 seconds. A zero time marks an unused slot.
  for (const SeenPair& a : seenPairs_) {
    if (a.when == RoomTime{} || now - a.when > kFullMemory) continue;
    for (const SeenPair& b : seenPairs_) {
      if (b.when != RoomTime{} && now - b.when <= kFullMemory && b.from == a.to && b.to == a.from) return true;
    }
  }
  return false;
}

bool RoomLink::Queue(std::span<const std::uint8_t> bytes, RoomTime now) {
  if (bytes.empty() || bytes.size() > kRoomChunkLimit) return bytes.empty();
  if (queuedBytes_ + bytes.size() > kRoomQueueCapacity) return false;
  Chunk chunk;
  chunk.bytes.assign(bytes.begin(), bytes.end());
  queuedBytes_ += bytes.size();
  if (paired_) {
    chunk.number = nextChunk_++;
    SendData(chunk.number, chunk.bytes, now);
  }
  queue_.push_back(std::move(chunk));
  return true;
}

void RoomLink::Discard() {
  queue_.clear();
  queuedBytes_ = 0;
}

void RoomLink::Tick(RoomTime now) {
  if (inSession_ && !paired_ && now >= helloDue_) {
    SendHello(kAnyone);
    helloDue_ = now + kHelloInterval;
  }
  if (paired_ && now >= resendDue_) {
    for (const Chunk& chunk : queue_) SendData(chunk.number, chunk.bytes, now);
    resendDue_ = queue_.empty() ? RoomTime::max() : now + kResendInterval;
  }
}

void RoomLink::Nudge(RoomTime now) {
  if (inSession_ && !paired_ && !probing_) helloDue_ = now;
  if (paired_ && !queue_.empty()) resendDue_ = now;
}

RoomTime RoomLink::NextDeadline() const {
  if (!inSession_) return RoomTime::max();
  return paired_ ? resendDue_ : helloDue_;
}

void RoomLink::Receive(std::span<const std::uint8_t> frame, RoomTime now) {
  if (frame.size() < kRoomHeaderSize + kGcmTagSize || frame.size() > kRoomFrameLimit ||
      frame[0] != kVersion || frame[1] < kHello || frame[1] > kBye) {
    ++drops_.unreadable;
    return;
  }
  const SessionId from = GetId(frame.data() + 2);
  const SessionId to = GetId(frame.data() + 18);
  if (!inSession_) {
    ++drops_.foreign;
    return;
  }
  if (from == me_) return;  // our own, back from the broker
  const auto kind = static_cast<Kind>(frame[1]);
  const std::uint64_t counter = GetNumber(frame.data() + 34);
  if (kind == kHello) {
    std::vector<std::uint8_t> plaintext;
    if (!OpenGcm(secrets_.HelloKey(from), NonceOf(kind, counter), frame.first(kRoomHeaderSize),
                 frame.subspan(kRoomHeaderSize), plaintext) ||
        !plaintext.empty()) {
      ++drops_.unreadable;
      return;
    }
    ReceiveHello(from, to, now);
    return;
  }
  if (!paired_ || from != peer_ || to != me_) {
    ++drops_.foreign;
    return;
  }
  ReceiveSealed(kind, counter, frame, now);
}

// A pairing in steps: A greets anyone, B answers to A, A pairs and answers to B, B pairs and
// answers once more; A, already paired, stays silent. A paired link answers a stranger's greeting
// by addressing its own peer, which is how the stranger's Full learns of the pair.
void RoomLink::ReceiveHello(const SessionId& from, const SessionId& to, RoomTime now) {
  if (probing_ && (to == kAnyone || to == me_)) return;
  if (to == kAnyone) {
    SendHello(paired_ ? peer_ : from);
  } else if (to == me_) {
    if (!paired_) {
      PairWith(from, now);
      SendHello(from);
    }
  } else {
    seenPairs_[nextSeenPair_] = SeenPair{from, to, now};
    nextSeenPair_ = (nextSeenPair_ + 1) % seenPairs_.size();
  }
}

void RoomLink::ReceiveSealed(Kind kind, std::uint64_t counter, std::span<const std::uint8_t> frame,
                             RoomTime now) {
  if (!CounterFresh(counter)) {
    ++drops_.replayed;
    return;
  }
  std::vector<std::uint8_t> plaintext;
  if (!OpenGcm(receiveKey_, NonceOf(kind, counter), frame.first(kRoomHeaderSize),
               frame.subspan(kRoomHeaderSize), plaintext)) {
    ++drops_.unreadable;
    return;
  }
  if (kind == kBye) {
    if (!plaintext.empty()) {
      ++drops_.unreadable;
      return;
    }
    // The peer closed its port: what it was not sent is lost, as with a
    // cable whose far end is switched off.
    Unpair();
    Discard();
    SendHello(kAnyone);
    helloDue_ = now + kHelloInterval;
    return;
  }
  const std::uint64_t chunk = plaintext.size() >= kDataPrefix ? GetNumber(plaintext.data() + 8) : 0;
  // Chunk 0 means a bare acknowledgement, so it must come with exactly the 16 prefix bytes, and
  // any other number with at least one byte more.
  if (plaintext.size() < kDataPrefix || (chunk == 0) != (plaintext.size() == kDataPrefix)) {
    ++drops_.unreadable;
    return;
  }
  // Noted only now: a frame that did not open must not move the window, or its counter could shut
  // out genuine frames.
  NoteCounter(counter);
  const std::uint64_t ack = GetNumber(plaintext.data());
  // The ack is the next number the peer expects: with 2, 3, 4 and 5 queued, ack 4 removes 2 and 3.
  // One beyond nextChunk_ names chunks not yet numbered and is ignored.
  if (ack <= nextChunk_) {
    while (!queue_.empty() && queue_.front().number != 0 && queue_.front().number < ack) {
      queuedBytes_ -= queue_.front().bytes.size();
      queue_.pop_front();
    }
    if (queue_.empty()) resendDue_ = RoomTime::max();
  }
  if (chunk == 0) return;
  if (chunk == expectedChunk_) {
    // Raised before delivery, so that data queued from within deliver_ already acknowledges this
    // chunk.
    ++expectedChunk_;
    deliver_(std::span(plaintext).subspan(kDataPrefix));
  } else {
    ++drops_.misordered;
  }
  // Sent for duplicates and gaps too: if an ack was lost, the repeated chunk brings it again, and
  // the sender can stop resending.
  SendData(0, {}, now);
}

void RoomLink::PairWith(const SessionId& peer, RoomTime now) {
  paired_ = true;
  peer_ = peer;
  sendKey_ = secrets_.DataKey(me_, peer_);
  receiveKey_ = secrets_.DataKey(peer_, me_);
  nextChunk_ = 1;
  expectedChunk_ = 1;
  highestCounter_ = 0;
  counterWindow_ = 0;
  helloDue_ = RoomTime::max();
  NumberAndSendWaiting(now);
}

void RoomLink::Unpair() {
  paired_ = false;
  peer_ = {};
  resendDue_ = RoomTime::max();
  for (Chunk& chunk : queue_) chunk.number = 0;
}

void RoomLink::NumberAndSendWaiting(RoomTime now) {
  for (Chunk& chunk : queue_) {
    chunk.number = nextChunk_++;
    SendData(chunk.number, chunk.bytes, now);
  }
}

bool RoomLink::CounterFresh(std::uint64_t counter) const {
  if (counter == 0) return false;
  if (counter > highestCounter_) return true;
  // With 70 the highest, 7 has age 63 and can still be checked; 6 has age 64 and is refused.
  const std::uint64_t age = highestCounter_ - counter;
  return age < kReplayWindow && (counterWindow_ & (std::uint64_t{1} << age)) == 0;
}

void RoomLink::NoteCounter(std::uint64_t counter) {
  if (counter > highestCounter_) {
    const std::uint64_t shift = counter - highestCounter_;
    // Bit n stands for the counter n below the highest: going from 10 to 13 moves 10 to bit 3.
    // Shifting by 64 or more is undefined in C++, hence the 0.
    counterWindow_ = shift >= kReplayWindow ? 0 : counterWindow_ << shift;
    highestCounter_ = counter;
  }
  counterWindow_ |= std::uint64_t{1} << (highestCounter_ - counter);
}

void RoomLink::SendFrame(Kind kind, const SessionId& to, std::span<const std::uint8_t> plaintext) {
  std::array<std::uint8_t, kRoomHeaderSize> header{};
  header[0] = kVersion;
  header[1] = kind;
  std::copy(me_.begin(), me_.end(), header.begin() + 2);
  std::copy(to.begin(), to.end(), header.begin() + 18);
  const std::uint64_t counter = ++counter_;
  PutNumber(header.data() + 34, counter);
  const RoomKey& key = kind == kHello ? myHelloKey_ : sendKey_;
  std::vector<std::uint8_t> frame(header.begin(), header.end());
  const std::vector<std::uint8_t> sealed = SealGcm(key, NonceOf(kind, counter), header, plaintext);
  frame.insert(frame.end(), sealed.begin(), sealed.end());
  publish_(std::move(frame));
}

void RoomLink::SendHello(const SessionId& to) { SendFrame(kHello, to, {}); }

void RoomLink::SendData(std::uint64_t chunk, std::span<const std::uint8_t> payload, RoomTime now) {
  std::vector<std::uint8_t> plaintext(kDataPrefix);
  PutNumber(plaintext.data(), expectedChunk_);
  PutNumber(plaintext.data() + 8, chunk);
  plaintext.insert(plaintext.end(), payload.begin(), payload.end());
  SendFrame(kData, peer_, plaintext);
  // A timer already running is left alone, so a stream of new chunks cannot put off the resend.
  if (chunk != 0 && resendDue_ == RoomTime::max()) resendDue_ = now + kResendInterval;
}

}  // namespace astrion
