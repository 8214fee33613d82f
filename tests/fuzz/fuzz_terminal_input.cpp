// The terminal input decoder and the kitty probe on arbitrary bytes at
// arbitrary times: nothing may crash, and what comes out must be what a PC
// keyboard could send.
#include <array>
#include <csignal>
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
  void KeyEvent(astrion::KeyAction action, astrion::KeyboardKey key, Microseconds at) override {
    // Only keys of the PC keyboard: a make code of 1..127.
    if (key.make == 0 || key.make > 0x7F) std::abort();
    queues.KeyEvent(action, key, at);
  }
  void Key(Keystroke keystroke) override {
    if (keystroke.character == 0) std::abort();
    queues.Key(keystroke);
  }
  void Signal(int signal) override {
    if (signal != SIGINT && signal != SIGQUIT && signal != SIGTSTP) std::abort();
  }
  astrion::InputQueues queues;
};

// ISO 8859-1's upper half, as a Latin-1 locale's typed bytes.
constexpr std::array<char32_t, 128> kLatin1 = [] {
  std::array<char32_t, 128> table{};
  for (std::size_t i = 0x20; i < table.size(); ++i) table[i] = static_cast<char32_t>(0x80 + i);
  return table;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  InputDecoder decoder;
  decoder.SetKittyEvents((data[0] & 1) != 0);
  if ((data[0] & 2) != 0) decoder.SetSingleByteCharacters(&kLatin1);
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
    while (sink.queues.HasUnreadPortByte()) {
      // A prefix is always followed by the code it belongs to, never by another prefix.
      if (sink.queues.ReadPort() == 0xE0 && (!sink.queues.HasUnreadPortByte() || sink.queues.ReadPort() == 0xE0)) {
        std::abort();
      }
    }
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
