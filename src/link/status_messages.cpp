#include "link/status_messages.h"

#include <array>
#include <limits>

#include "cube/cube.h"
#include "link/com_driver.h"
#include "link/exchange.h"
#include "link/link.h"

namespace astrion {

namespace {

constexpr std::uint8_t kKeyStart = '#';
constexpr std::uint8_t kValueStart = '*';
constexpr std::uint8_t kBlank = ' ';
// How many batches one pass of the game loop reads at most.
constexpr int kBatchesPerPass = 4;

void AppendNumber(ShortString& text, std::int32_t value) {
  std::array<std::uint8_t, 11> digits{};
  std::size_t count = 0;
  // Unsigned, so that the smallest value has a magnitude too.
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    text.Append(std::uint8_t{'-'});
    magnitude = 0u - magnitude;
  }
  do {
    digits[count++] = static_cast<std::uint8_t>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  while (count > 0) text.Append(digits[--count]);
}

void AppendField(ShortString& text, std::uint8_t key, std::int32_t value) {
  text.Append(kKeyStart);
  text.Append(key);
  text.Append(kValueStart);
  AppendNumber(text, value);
  text.Append(kFieldEnd);
}

// R, F and Z: the local figures, in every status message.
void AppendFigures(Run& run, ShortString& text) {
  AppendField(text, 'R', run.counters.MyShipsFound);
  AppendField(text, 'F', run.counters.MyProgress);
  AppendField(text, 'Z', run.counters.MyMoves);
}

void Send(Run& run, const ShortString& text) {
  ShortString unusedMessage;
  bool unusedNone = true;
  ExchangeMessage(run, text, unusedMessage, false, true, unusedNone);
}

bool IsKey(const ShortString& key, std::uint8_t letter) {
  return key.Length() == 1 && key[0] == letter;
}

// False for a key the game does not know: nothing changes, nothing is drawn.
bool ApplyField(Run& run, const ShortString& key, const ShortString& value) {
  GameCounters& counters = run.counters;
  ReceivedFigures& received = counters.peerAsReceived;
  const std::int32_t whole = FieldValue(value);
  const std::int16_t number = FieldNumber(value);
  if (IsKey(key, 'F')) {
    if (number != 0) {
      counters.PeerProgress = number;
      received.progress = whole;
    }
  } else if (IsKey(key, 'Z')) {
    if (number != 0) {
      counters.PeerMoves = number;
      received.moves = whole;
    }
  } else if (IsKey(key, 'U')) {
    run.flow.MyTurn = number == 1;
  } else if (IsKey(key, 'R')) {
    counters.PeerShipsFound = number;
    received.shipsFound = whole;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool FieldScanner::Next(ShortString& key, ShortString& value) {
  key.Clear();
  value.Clear();
  bool inKey = false;
  bool inValue = false;
  while (at_ < message_.Length()) {
    const std::uint8_t byte = message_[at_++];
    if (byte == kKeyStart) {
      inKey = true;
      inValue = false;
    } else if (byte == kValueStart) {
      inKey = false;
      inValue = true;
    } else if (byte == kFieldEnd) {
      key.EraseFront(1);
      value.EraseFront(1);
      return true;
    }
    if (inKey) key.Append(byte);
    if (inValue) value.Append(byte);
  }
  return false;
}

std::int16_t FieldNumber(const ShortString& value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(FieldValue(value)) & 0xFFFFu));
}

std::int32_t FieldValue(const ShortString& value) {
  std::size_t at = 0;
  while (at < value.Length() && value[at] == kBlank) ++at;
  bool negative = false;
  if (value[at] == '-' || value[at] == '+') negative = value[at++] == '-';
  if (at >= value.Length()) return 0;
  // Whole numbers beyond 32 bits do not convert.
  std::int64_t number = 0;
  for (; at < value.Length(); ++at) {
    const std::uint8_t digit = value[at];
    if (digit < '0' || digit > '9') return 0;
    number = number * 10 + (digit - '0');
    if (number > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return 0;
  }
  if (negative) number = -number;
  if (number > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(number);
}

void SendProbeStatus(Run& run) {
  ShortString text;
  // "0": the sender keeps the turn; "1": the receiver gets it.
  AppendField(text, 'U', run.flow.MyTurn ? 0 : 1);
  AppendFigures(run, text);
  Send(run, text);
}

void SendMarkerStatus(Run& run) {
  ShortString text;
  AppendFigures(run, text);
  Send(run, text);
}

void PollLink(Run& run) {
  // One pass reads for one read bound and a few batches at most, so that a
  // peer that never stops sending cannot keep the keys from their turn; what
  // is left waits in the ring for the next pass.
  const Microseconds until = run.platform.clock.Now() + kReceiveBound;
  bool none = true;
  int batches = 0;
  do {
    ShortString message;
    ExchangeMessage(run, {}, message, true, false, none, until);
    FieldScanner fields(message);
    ShortString key;
    ShortString value;
    while (fields.Next(key, value)) {
      if (ApplyField(run, key, value)) DrawSectorScreens(run);
    }
  } while (!none && ++batches < kBatchesPerPass && run.platform.clock.Now() < until);
}

}  // namespace astrion
