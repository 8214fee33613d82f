// The terminal input decoder and the kitty probe on arbitrary bytes at
// arbitrary times: nothing may crash, and what comes out must be what a PC
// keyboard could send.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/terminal/input_decoder.h"
#include "platform/host/input_queues.h"
#include "platform/terminal/terminal_probe.h"

namespace {

using astrion::InputDecoder;
using astrion::Keystroke;
using astrion::Microseconds;

struct CheckingSink final : astrion::InputSink {
  void PortByte(std::uint8_t byte) override {
    // A prefix is always followed by the code it belongs to, never by another prefix.
    if (afterPrefix && byte == 0xE0) std::abort();
    afterPrefix = byte == 0xE0;
    queues.PortByte(byte);
  }
  void Key(Keystroke keystroke) override {
    if (keystroke.character == 0) std::abort();
    queues.Key(keystroke);
  }
  bool afterPrefix = false;
  astrion::InputQueues queues;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  InputDecoder decoder;
  decoder.SetKittyEvents((data[0] & 1) != 0);
  CheckingSink sink;
  Microseconds now{0};
  // The input as chunks, each arriving some milliseconds after the last: the
  // byte before a chunk gives its length and its gap.
  std::size_t at = 1;
  while (at < size) {
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(size - at, (control & 0x0F) + 1u);
    now += Microseconds{(control >> 4) * 4000};
    decoder.Feed(std::span(data + at, length), now, sink);
    at += length;
    if (const auto deadline = decoder.Deadline(); deadline && (control & 0x80) != 0) decoder.Expire(*deadline, sink);
    // The reader takes bytes out as the game would.
    while (sink.queues.HasUnreadPortByte()) sink.queues.ReadPort();
    sink.queues.TakeKeystroke();
  }
  decoder.Expire(now + InputDecoder::kLoneEscapeWait, sink);
  if (decoder.Deadline()) std::abort();  // nothing may stay pending past its wait

  astrion::TerminalProbe probe;
  probe.Feed(std::span(data, size));
  const std::string rest = probe.TakeInput();
  if (rest.size() > size) std::abort();
  return 0;
}
