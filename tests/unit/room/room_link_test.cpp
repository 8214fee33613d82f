// The room's link layer between two players, through a broker in memory
// that may lose, repeat, reorder, damage and replay what it carries.
#include "platform/host/room_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "room_test_bytes.h"

namespace astrion {
namespace {

// The link only ever sees this as room secrets derived from the code. Tests that need a second,
// unrelated room pass their own text to Room instead.
constexpr std::string_view kCode = "acid-bloom-fox-lemon-polar-tiger-wasp-zebra";
constexpr RoomTime kStep{50};

using Bytes = std::vector<std::uint8_t>;

// Goes through string_view, so a literal may hold bytes above 0x7F: '\xF5' becomes 245 whether
// char is signed or not. A literal with a zero byte inside would end there.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// What the broker does to the frames of one pass: given them in the order
// published, it returns what it hands every subscriber.
using BrokerHabit = std::function<std::vector<Bytes>(std::vector<Bytes>, std::mt19937&)>;

// One player: a link and every byte it delivered, with the chunks seen.
struct Player {
  // The link keeps a reference to the room's wire and a pointer to this Player, so neither may
  // move while the link lives. That is why Room holds its players by unique_ptr. Publishing only
  // appends to the wire; nothing is delivered until the next pass.
  Player(const RoomSecrets& secrets, std::vector<Bytes>& wire)
      : link(secrets, [&wire](Bytes frame) { wire.push_back(std::move(frame)); },
             [this](std::span<const std::uint8_t> bytes) {
               // The same bytes are kept twice: received shows that the stream is complete and in
               // order, chunks also shows where each delivery began and ended.
               received.insert(received.end(), bytes.begin(), bytes.end());
               chunks.emplace_back(bytes.begin(), bytes.end());
             }) {}
  RoomLink link;
  Bytes received;
  std::vector<Bytes> chunks;
};

// A room on one broker: every frame published reaches every player (the
// sender included, as MQTT does), after the broker's habit acted on it.
struct Room {
  // Without a habit the broker hands on each frame once, unchanged and in order.
  explicit Room(BrokerHabit brokerHabit = nullptr, std::string_view code = kCode)
      : secrets(code), habit(std::move(brokerHabit)) {}

  // The reference stays valid when more players join, because the vector moves only the pointers
  // and not the players.
  Player& Join() {
    players.push_back(std::make_unique<Player>(secrets, wire));
    return *players.back();
  }
  // One pass: the broker carries what was published, then time goes on.
  void Pass() {
    std::vector<Bytes> frames;
    // Emptying the wire before delivery matters: a link may publish from inside Receive or Tick,
    // and those frames must wait for the next pass instead of growing the list being walked.
    frames.swap(wire);
    // Recorded before the habit acts, so a test that replays these frames has them as they were
    // published, not as the broker damaged them.
    everything.insert(everything.end(), frames.begin(), frames.end());
    if (habit) frames = habit(std::move(frames), random);
    for (const Bytes& frame : frames) {
      for (auto& player : players) player->link.Receive(frame, now);
    }
    // Frames are received at the old time and timers run at the new one, so an answer that arrives
    // in a pass is seen before a timer due in that same pass.
    now += kStep;
    for (auto& player : players) player->link.Tick(now);
  }
  // Passes are whole steps of 50, so a length is rounded up: 500 takes ten passes, 120 takes
  // three, zero takes none.
  void Run(RoomTime length) {
    for (const RoomTime end = now + length; now < end;) Pass();
  }

  RoomSecrets secrets;
  BrokerHabit habit;
  // The fixed seed gives each room the same sequence of random numbers, so a failing case fails
  // again on the next run.
  std::mt19937 random{17};
  RoomTime now{1000};
  std::vector<Bytes> wire;
  std::vector<Bytes> everything;  // every frame ever published, as the broker saw it
  std::vector<std::unique_ptr<Player>> players;
};

// Two players in session; `a` writes `chunks`, `b` the same reversed.
void Play(Room& room, Player& a, Player& b, const std::vector<Bytes>& chunks) {
  for (const Bytes& chunk : chunks) {
    ASSERT_TRUE(a.link.Queue(chunk, room.now));
    room.Pass();
  }
  for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk) {
    ASSERT_TRUE(b.link.Queue(*chunk, room.now));
    room.Pass();
  }
  // 1200 further passes in which nothing new is written, so that a chunk lost on the way has time
  // to be sent again. The clock is only a number here, so the wait costs no real time. An ASSERT
  // above leaves this helper only; the calling test goes on to its own checks.
  room.Run(RoomTime{60000});
}

// Text of several lengths, a run of equal bytes and messages holding 0xF5, all different, so that
// a swapped, merged or cut chunk shows in a comparison.
std::vector<Bytes> SomeMessages() {
  return {Text("server\n"), Text("Sven\n"), Text("#U*1\xF5#R*0\xF5#F*3\xF5#Z*1\xF5"), Text("OK\n"),
          Bytes(100, 1), Text("#R*1\xF5#F*7\xF5#Z*2\xF5")};
}

Bytes Joined(const std::vector<Bytes>& chunks) {
  Bytes all;
  for (const Bytes& chunk : chunks) all.insert(all.end(), chunk.begin(), chunk.end());
  return all;
}

TEST(RoomLink, TwoPlayersPairAndEachChunkArrivesWholeOnceAndInOrder) {
  Room room;
  Player& a = room.Join();
  Player& b = room.Join();
  a.link.Begin(kSessionA, room.now);
  // Written before the peer is there: kept until it comes.
  ASSERT_TRUE(a.link.Queue(Text("server\n"), room.now));
  room.Run(RoomTime{3000});
  // After 60 passes alone, having been handed back whatever it published itself, the link must not
  // have taken its own echo for a peer.
  EXPECT_FALSE(a.link.Paired());
  b.link.Begin(kSessionB, room.now);
  room.Run(RoomTime{500});
  ASSERT_TRUE(a.link.Paired());
  ASSERT_TRUE(b.link.Paired());
  EXPECT_EQ(b.chunks, std::vector<Bytes>{Text("server\n")});

  const auto messages = SomeMessages();
  Play(room, a, b, messages);
  std::vector<Bytes> reversed(messages.rbegin(), messages.rend());
  // The line queued before pairing comes first and once: b sees it ahead of the messages, and
  // pairing did not deliver it again.
  EXPECT_EQ(b.chunks, [&] { auto all = messages; all.insert(all.begin(), Text("server\n")); return all; }());
  EXPECT_EQ(a.chunks, reversed);
  EXPECT_EQ(a.link.QueuedBytes(), 0u) << "every chunk was acknowledged";
  EXPECT_EQ(room.now > RoomTime{0} && a.link.NextDeadline() == RoomTime::max(), true) << "idle: no timer";
}

// A broker that misbehaves: the streams still arrive exactly as written.
TEST(RoomLink, ABrokerThatLosesRepeatsReordersDamagesOrReplaysChangesNothingThatArrives) {
  struct Case {
    const char* name;
    BrokerHabit habit;
  };
  const std::vector<Case> cases = {
      {"loses half", [](std::vector<Bytes> f, std::mt19937& r) {
         // Drawn for each frame separately, so one pass may lose all its frames and another none.
         std::erase_if(f, [&](const Bytes&) { return r() % 2 == 0; });
         return f;
       }},
      {"repeats each", [](std::vector<Bytes> f, std::mt19937&) {
         std::vector<Bytes> twice;
         for (auto& frame : f) { twice.push_back(frame); twice.push_back(frame); }
         return twice;
       }},
      {"reorders", [](std::vector<Bytes> f, std::mt19937& r) {
         // Shuffles within one pass only; a pass that carries a single frame leaves it as it is.
         std::shuffle(f.begin(), f.end(), r);
         return f;
       }},
      {"flips a bit in a third", [](std::vector<Bytes> f, std::mt19937& r) {
         std::vector<Bytes> out;
         for (auto& frame : f) {
           if (r() % 3 == 0) {
             auto damaged = frame;
             // Picks one bit of the whole frame, so header, body and seal can all be hit. Bit 13,
             // for example, is in byte 1 with mask 0x20. Flipping it guarantees that the frame
             // differs from the one sent.
             const std::size_t bit = r() % (damaged.size() * 8);
             damaged[bit / 8] = static_cast<std::uint8_t>(damaged[bit / 8] ^ (1u << (bit % 8)));
             out.push_back(std::move(damaged));
           } else {
             out.push_back(std::move(frame));
           }
         }
         return out;
       }},
      {"replays what it saw", [history = std::make_shared<std::vector<Bytes>>()](std::vector<Bytes> f, std::mt19937& r) {
         // The history is added to before the picks, so a frame may be repeated in its own pass as
         // well as many passes later. It is held by shared_ptr because copying the habit into the
         // Room copies the lambda, and the copies should share one history.
         history->insert(history->end(), f.begin(), f.end());
         for (int i = 0; i < 3; ++i) f.push_back((*history)[r() % history->size()]);
         return f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room room(c.habit);
    Player& a = room.Join();
    Player& b = room.Join();
    a.link.Begin(kSessionA, room.now);
    b.link.Begin(kSessionB, room.now);
    // 600 passes where a quiet broker is given ten, since the frames that pair the two may
    // themselves be lost or damaged several times.
    room.Run(RoomTime{30000});
    ASSERT_TRUE(a.link.Paired() && b.link.Paired());
    const auto messages = SomeMessages();
    Play(room, a, b, messages);
    EXPECT_EQ(b.received, Joined(messages));
    EXPECT_EQ(a.received, Joined({messages.rbegin(), messages.rend()}));
    // The joined bytes above would be equal even if a message came in two pieces, so each delivery
    // must also be one of the messages written.
    for (const Bytes& chunk : b.chunks) {
      EXPECT_NE(std::find(messages.begin(), messages.end(), chunk), messages.end()) << "a chunk was cut";
    }
  }
}

TEST(RoomLink, FramesOfAnEarlierSessionOrAnotherRoomNeverArrive) {
  Room room;
  Player& a = room.Join();
  Player& b = room.Join();
  a.link.Begin(kSessionA, room.now);
  b.link.Begin(kSessionB, room.now);
  room.Run(RoomTime{500});
  Play(room, a, b, SomeMessages());
  // A copy, because everything keeps growing while the next game runs and only the old game's
  // frames are to be replayed.
  const std::vector<Bytes> earlier = room.everything;

  // The next game: both sessions new. The broker plays the old game again.
  a.link.End();
  b.link.End();
  // Four passes carry off what ending the sessions may have published, before the received bytes
  // are cleared and the new sessions begin.
  room.Run(RoomTime{200});
  a.received.clear();
  b.received.clear();
  SessionId a2 = kSessionA;
  SessionId b2 = kSessionB;
  a2[0] = 0xAA;
  b2[0] = 0xBB;
  a.link.Begin(a2, room.now);
  b.link.Begin(b2, room.now);
  room.Run(RoomTime{500});
  ASSERT_TRUE(a.link.Paired() && b.link.Paired());
  // Taken just before the replay, so that the later comparison counts only what the old frames
  // add. Frames of this room but of another session count as foreign; those sealed for another
  // room count as unreadable.
  const std::uint64_t foreignBefore = b.link.Drops().foreign;
  for (const Bytes& frame : earlier) {
    a.link.Receive(frame, room.now);
    b.link.Receive(frame, room.now);
  }
  room.Run(RoomTime{3000});
  EXPECT_TRUE(a.received.empty());
  EXPECT_TRUE(b.received.empty());
  EXPECT_GT(b.link.Drops().foreign, foreignBefore);
  EXPECT_TRUE(a.link.Paired() && b.link.Paired()) << "old hellos take nobody away";

  // A frame of another room, sent to this room's sessions, does not open.
  Room other(nullptr, "zebra-wasp-tiger-polar-lemon-fox-bloom-acid");
  // The other room's code has the same eight words in reverse order, so this also shows that the
  // order of the words matters.
  Player& stranger = other.Join();
  stranger.link.Begin(a2, other.now);  // even with the peer's session id
  other.Run(RoomTime{100});
  const std::uint64_t unreadableBefore = b.link.Drops().unreadable;
  for (const Bytes& frame : other.everything) b.link.Receive(frame, room.now);
  EXPECT_GT(b.link.Drops().unreadable, unreadableBefore);
  EXPECT_TRUE(b.received.empty());
}

TEST(RoomLink, AThirdPlayerIsToldTheRoomIsFullAndTakesNothing) {
  Room room;
  Player& a = room.Join();
  Player& b = room.Join();
  Player& c = room.Join();
  a.link.Begin(kSessionA, room.now);
  b.link.Begin(kSessionB, room.now);
  room.Run(RoomTime{500});
  SessionId third = kSessionA;
  // Differs from a's id in the last byte only, so a comparison that stopped early would mistake
  // the newcomer for a.
  third[15] = 0xCC;
  c.link.Begin(third, room.now);
  room.Run(RoomTime{500});
  EXPECT_TRUE(c.link.Full(room.now));
  EXPECT_FALSE(c.link.Paired());
  EXPECT_FALSE(a.link.Full(room.now));
  // Queueing is accepted even by a player who is shut out; what must not happen is that the line
  // turns up in the pair's game, which the exact comparison of b.received checks.
  ASSERT_TRUE(c.link.Queue(Text("server\n"), room.now));
  Play(room, a, b, SomeMessages());
  EXPECT_TRUE(c.received.empty());
  EXPECT_EQ(b.received, Joined(SomeMessages()));

  // When the pair's game ends, the room is free again.
  a.link.End();
  // c is not told to begin again. Its view of the room as full has to lapse by itself within these
  // 300 passes.
  room.Run(RoomTime{15000});
  EXPECT_FALSE(c.link.Full(room.now));
}

TEST(RoomLink, ALookBeforeTheGameTakesNoWaitingPlayer) {
  Room room;
  Player& waiting = room.Join();
  Player& probe = room.Join();
  waiting.link.Begin(kSessionA, room.now);
  ASSERT_TRUE(waiting.link.Queue(Text("server\n"), room.now));
  // The third argument makes this a look only: the probe learns whether the room is full, but
  // neither side pairs and the waiting player keeps its place.
  probe.link.Begin(kSessionB, room.now, true);
  room.Run(RoomTime{3000});
  EXPECT_FALSE(waiting.link.Paired());
  EXPECT_FALSE(probe.link.Full(room.now));
  EXPECT_TRUE(probe.received.empty());
  // All seven bytes of "server\n" are still queued, so nothing was handed to the probe and counted
  // as delivered.
  EXPECT_EQ(waiting.link.QueuedBytes(), 7u);
}

TEST(RoomLink, AFixedDataFrameOpensAsWritten) {
  Room room;
  Player& b = room.Join();
  // The session must be kSessionB, whose bytes 10 to 1f stand in both frames. No second player
  // exists; the frames go straight into the link, the first to pair it and the second to deliver
  // data.
  b.link.Begin(kSessionB, room.now);
  // Both frames sealed independently from the written protocol.
  b.link.Receive(FromHex("0101000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f0000000000000001"
                         "e08528f577f38eec5a10d2d6103749bb"),
                 room.now);
  ASSERT_TRUE(b.link.Paired());
  b.link.Receive(FromHex("0102000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f0000000000000005"
                         "95facd243fc1e1c2fdab705e5dec243d7d27cbeab6d09b1767ea9640a9e93b002def57ca3b"),
                 room.now);
  EXPECT_EQ(b.received, Text("#R*3\xF5"));
}

TEST(RoomLink, MalformedFramesAreCountedAndDropped) {
  Room room;
  Player& b = room.Join();
  b.link.Begin(kSessionB, room.now);
  // An empty frame, one byte less than the 58 of the fixed pairing frame above, one byte over the
  // limit, and two of 100 bytes whose content is no frame. Each must add exactly one to the count,
  // and none may pair the link.
  const std::vector<Bytes> frames = {{}, Bytes(57, 1), Bytes(kRoomFrameLimit + 1, 1), Bytes(100, 0), Bytes(100, 0xFF)};
  for (const Bytes& frame : frames) b.link.Receive(frame, room.now);
  EXPECT_EQ(b.link.Drops().unreadable, frames.size());
  EXPECT_FALSE(b.link.Paired());
}

}  // namespace
}  // namespace astrion
