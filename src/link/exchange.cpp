#include "link/exchange.h"

#include <array>
#include <span>

#include "link/com_driver.h"
#include "link/link.h"

namespace astrion {

namespace {

// Where a PC's BIOS lists COM1..COM4; any non-zero word means "present".
constexpr std::array<std::uint16_t, kComPortCount + 1> kStandardBases = {0, 0x3F8, 0x2F8, 0x3E8,
                                                                         0x2E8};
constexpr int kSendAttempts = 3;

// Retries go on from the first byte the line did not take.
void SendWithRetries(Run& run, std::span<const std::uint8_t> bytes) {
  std::size_t sent = 0;
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    if (WriteCOMFrom(run, run.link.SelectedPort, bytes, sent)) return;
  }
}

}  // namespace

void DetectComPorts(Run& run) {
  LinkState& link = run.link;
  link.ComCount = 0;
  for (int n = 1; n <= kComPortCount; ++n) {
    const auto index = static_cast<std::size_t>(n);
    const bool present = run.platform.serial.Port(n) != nullptr;
    link.ComBases[index] = present ? kStandardBases[index] : std::uint16_t{0};
    if (present) ++link.ComCount;
  }
}

void InitComPort(Run& run, int port) {
  if (port < 1 || port > kComPortCount) return;
  if (run.link.ComBases[static_cast<std::size_t>(port)] == 0) return;
  if (ByteTransport* transport = run.platform.serial.Port(port)) transport->Configure();
}

bool ExchangeLine(Run& run, const ShortString& text, ShortString& line, bool receive, bool send) {
  if (send) {
    // A full text and its line feed do not fit one ShortString.
    std::array<std::uint8_t, ShortString::kCapacity + 1> bytes{};
    for (std::size_t i = 0; i < text.Length(); ++i) bytes[i] = text[i];
    bytes[text.Length()] = kLineEnd;
    SendWithRetries(run, std::span(bytes).first(text.Length() + 1));
  }
  if (!receive) return true;
  line.Clear();
  for (int taken = 1; taken <= kReceiveLimit; ++taken) {
    std::uint8_t byte = 0;
    if (!ReadCOMUnlessEscape(run, run.link.SelectedPort, byte)) return false;
    if (byte == kLineEnd || taken == kReceiveLimit) break;
    line.Append(byte);
  }
  return true;
}

void ExchangeMessage(Run& run, const ShortString& text, ShortString& message, bool receive,
                     bool send, bool& none, Microseconds until) {
  if (send) SendWithRetries(run, {text.Data(), text.Length()});
  if (!receive) return;

  LinkState& link = run.link;
  ShortString batch = link.PendingInput;
  link.PendingInput.Clear();
  bool outOfTime = false;
  for (int taken = 0; taken < kReceiveLimit; ++taken) {
    std::uint8_t byte = 0;
    // A give-up ends the batch and discards whatever else is waiting.
    const TimedRead read = TimedReadCOMOrFlushBefore(run, link.SelectedPort, byte, until);
    outOfTime = read == TimedRead::kOutOfTime;
    if (read != TimedRead::kByte) break;
    batch.Append(byte);  // beyond 255 bytes the batch drops them
  }

  none = true;
  message.Clear();
  for (std::size_t end = batch.Length(); end > 0; --end) {
    if (batch[end - 1] != kFieldEnd) continue;
    none = false;
    message = batch;
    message.Truncate(end);
    link.PendingInput = batch;
    link.PendingInput.EraseFront(end);
    return;
  }
  // Still arriving: the next call goes on with it, unless it is already as
  // long as a whole batch, which never holds a field.
  if (outOfTime && batch.Length() < static_cast<std::size_t>(kReceiveLimit)) link.PendingInput = batch;
}

}  // namespace astrion
