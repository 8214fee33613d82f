// Any frames from the broker, mixed with an honest peer's: the room's link
// must neither crash nor hand the game a byte the peer did not send, in the
// order it sent them.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/host/room_link.h"

namespace {

using namespace astrion;
using Bytes = std::vector<std::uint8_t>;

constexpr SessionId kPeer{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr SessionId kMe{17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const RoomSecrets secrets("acid-bloom-fox-lemon-polar-tiger-wasp-zebra");
  std::vector<Bytes> toMe, toPeer, seen;
  Bytes sent, received;
  RoomLink peer(secrets, [&](Bytes frame) { toMe.push_back(frame); seen.push_back(std::move(frame)); },
                [](std::span<const std::uint8_t>) {});
  RoomLink me(secrets, [&](Bytes frame) { toPeer.push_back(std::move(frame)); },
              [&](std::span<const std::uint8_t> bytes) { received.insert(received.end(), bytes.begin(), bytes.end()); });
  RoomTime now{1000};
  const auto carry = [&] {
    for (int round = 0; round < 4; ++round) {
      std::vector<Bytes> a, b;
      a.swap(toMe);
      b.swap(toPeer);
      for (const Bytes& frame : a) me.Receive(frame, now);
      for (const Bytes& frame : b) peer.Receive(frame, now);
    }
  };
  peer.Begin(kPeer, now);
  me.Begin(kMe, now);
  carry();

  std::span<const std::uint8_t> input(data, size);
  const auto take = [&](std::size_t count) {
    count = std::min(count, input.size());
    const auto piece = input.first(count);
    input = input.subspan(count);
    return piece;
  };
  while (!input.empty()) {
    const std::uint8_t op = take(1)[0];
    const std::size_t length = input.empty() ? 0 : take(1)[0];
    switch (op % 5) {
      case 0: {  // a frame of the fuzzer's own
        const auto frame = take(length * 3);
        me.Receive(frame, now);
        break;
      }
      case 1: {  // the honest peer writes
        const auto bytes = take(length);
        if (peer.Queue(bytes, now)) sent.insert(sent.end(), bytes.begin(), bytes.end());
        break;
      }
      case 2:  // time passes; what was published is carried
        now += RoomTime{50 * (length + 1)};
        peer.Tick(now);
        me.Tick(now);
        carry();
        break;
      case 3: {  // an earlier frame again, perhaps with a byte changed
        if (seen.empty()) break;
        Bytes frame = seen[length % seen.size()];
        const auto change = take(2);
        if (change.size() == 2) frame[change[0] % frame.size()] ^= change[1];
        me.Receive(frame, now);
        break;
      }
      case 4:  // what waits is lost
        toMe.clear();
        break;
    }
  }
  // What arrived is the start of what the peer sent, nothing else.
  if (received.size() > sent.size() || !std::equal(received.begin(), received.end(), sent.begin())) std::abort();
  return 0;
}
