// A machine for the link's fuzz targets that runs on one thread and no real
// time: the clock jumps to the end of every wait at once, and the peer's bytes
// arrive, a few at a time, whenever the run waits or pauses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/host/idle_keyboard.h"
#include "platform/host/silent_speaker.h"
#include "platform/platform.h"
#include "support/virtual_platform.h"

// The machine's own branches are no finding of the fuzzer's: they are left
// out of its coverage, which also keeps the inputs per second up.
#define ASTRION_NOT_COVERED __attribute__((no_sanitize("coverage")))

namespace astrion::fuzzing {

// The far end of the line: it hands the fuzzer's bytes to the port's receiver
// in chunks and swallows what the run sends.
class ScriptedPeer final : public ByteTransport {
 public:
  void Load(std::span<const std::uint8_t> bytes, std::size_t chunk) {
    bytes_ = bytes;
    at_ = 0;
    chunk_ = chunk == 0 ? 1 : chunk;
  }
  // One chunk reaches the receiver; false when nothing was left to deliver.
  ASTRION_NOT_COVERED bool DeliverChunk() {
    if (!onByte_ || at_ >= bytes_.size()) return false;
    for (std::size_t n = 0; n < chunk_ && at_ < bytes_.size(); ++n) onByte_(bytes_[at_++]);
    return true;
  }
  bool Exhausted() const { return at_ >= bytes_.size(); }

  void Configure() override {}
  void StartReceiving(std::function<void(std::uint8_t)> onByte) override { onByte_ = std::move(onByte); }
  void StopReceiving() override { onByte_ = nullptr; }
  bool Send(std::uint8_t, Microseconds) override { return true; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  std::size_t chunk_ = 1;
  std::function<void(std::uint8_t)> onByte_;
};

class InstantClock final : public Clock {
 public:
  explicit InstantClock(ScriptedPeer& peer) : peer_(peer) {}
  ASTRION_NOT_COVERED Microseconds Now() override { return now_; }
  ASTRION_NOT_COVERED void Pause(std::uint32_t milliseconds) override {
    peer_.DeliverChunk();
    now_ += std::chrono::milliseconds(milliseconds);
  }
  ASTRION_NOT_COVERED bool WaitFor(const std::function<bool()>& ready,
                                   Microseconds timeout) override {
    while (!ready()) {
      if (!peer_.DeliverChunk()) {
        // Nothing more will come: the wait runs out (a wait without end
        // returns too, and its caller's loop shows up as a fuzzer timeout).
        if (timeout != kWaitForever) now_ += timeout;
        return ready();
      }
    }
    return true;
  }
  void Wake() override {}

 private:
  ScriptedPeer& peer_;
  Microseconds now_{0};
};

// Files are never touched by the link; any use of them fails.
class NoFiles final : public FileSystem {
 public:
  int OpenForReading(std::string_view, std::unique_ptr<FileReader>&) override {
    return dos_error::kFileNotFound;
  }
  int Replace(std::string_view, std::span<const std::uint8_t>) override {
    return dos_error::kDiskWriteError;
  }
};

struct InstantLinkMachine {
  InstantLinkMachine() { serial.Attach(1, &peer); }
  ScriptedPeer peer;
  InstantClock clock{peer};
  VideoMemory screen;
  IdleKeyboard keyboard;
  SilentSpeaker speaker;
  testing::FixedCalendar calendar;
  testing::SeededRandom random;
  NoFiles files;
  testing::VirtualSerialPorts serial;
  EndChain end;
  Platform platform = PlatformOf(screen, keyboard, speaker, clock, calendar, random, files, serial, end);
};

}  // namespace astrion::fuzzing
