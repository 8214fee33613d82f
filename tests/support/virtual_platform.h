// The platform of a test: video memory to inspect, the host's own keyboard and
// clock with a player at the keyboard, a tone log, a fixed date, seeded random
// digits, a temporary folder as the current directory and serial ports on
// virtual null-modem cables, all on virtual time.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_file_system.h"
#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "support/virtual_player.h"
#include "support/virtual_session.h"
#include "support/virtual_time.h"

namespace astrion::testing {

struct ToneChange {
  Microseconds at;
  std::uint16_t hertz;  // 0: silence
};

class ToneLog final : public Speaker {
 public:
  explicit ToneLog(Clock& clock) : clock_(clock) {}
  void StartTone(std::uint16_t hertz) override { changes.push_back({clock_.Now(), hertz}); }
  void StopTone() override { changes.push_back({clock_.Now(), 0}); }
  // How many tones of this frequency were started.
  int CountTones(std::uint16_t hertz) const;
  int CountStarts() const;

  std::vector<ToneChange> changes;

 private:
  Clock& clock_;
};

class FixedCalendar final : public Calendar {
 public:
  Date Today() override { return date; }
  Date date{2026, 12, 22};
};

class SeededRandom final : public RandomDigits {
 public:
  explicit SeededRandom(std::uint32_t seed = 1) : engine_(seed) {}
  void SeedFromTimeOfDay() override { ++seedings; }
  // Scripted digits come first; then the engine's.
  int NextDigit() override;
  std::deque<int> scripted;
  int seedings = 0;

 private:
  std::mt19937 engine_;
};

// One end of a virtual null-modem cable: every byte arrives at the other end
// one character time (10 bits at 9600 baud) after the line is free.
class CableEnd final : public ByteTransport {
 public:
  void Configure() override { ++configurations; }
  void StartReceiving(std::function<void(std::uint8_t)> onByte) override;
  void StopReceiving() override;
  bool Send(std::uint8_t byte, Microseconds timeout) override;

  // Bytes that reached this end while it was not receiving are lost, as on a
  // UART that nobody reads.
  int configurations = 0;
  std::vector<std::uint8_t> sent;

 private:
  friend class VirtualCable;
  void Arrive(std::uint8_t byte);

  VirtualTime* time_ = nullptr;
  CableEnd* peer_ = nullptr;
  std::mutex mutex_;
  std::function<void(std::uint8_t)> onByte_;
  Microseconds lineFreeAt_{0};
};

inline constexpr Microseconds kCharacterTime{1042};

class VirtualCable {
 public:
  explicit VirtualCable(VirtualTime& time);
  CableEnd& A() { return a_; }
  CableEnd& B() { return b_; }

 private:
  CableEnd a_;
  CableEnd b_;
};

class VirtualSerialPorts final : public SerialPorts {
 public:
  int Count() override;
  ByteTransport* Port(int number) override;
  // COM<number> is this transport (not owned).
  void Attach(int number, ByteTransport* transport);

 private:
  ByteTransport* ports_[5] = {};
};

// Creates a fresh folder and removes it again.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Everything a run needs, on virtual time; its `platform` goes to RunProgram.
class VirtualMachine {
 public:
  // A machine on shared time (two runs), or with a clock of its own.
  explicit VirtualMachine(VirtualTime* sharedTime = nullptr);

  // Copies a hall-of-fame file into the machine's current directory.
  void InstallFile(std::string_view name, std::string_view content);
  std::string ReadFile(std::string_view name) const;

  // The text of a screen row (1-based) as CP437 bytes, 80 of them.
  std::string Row(int row) const;
  // The row's text from `column`, `length` bytes.
  std::string Text(int column, int row, int length) const;
  // The run has ended: the other runs no longer wait for it.
  void Leave() { session.Leave(); }

 private:
  std::unique_ptr<VirtualTime> ownTime_;

 public:
  VirtualTime& time;
  VideoMemory screen;
  VirtualPlayer keys;
  VirtualSession session;
  Host host;
  PlayerKeyboard keyboard;
  Clock& clock;
  ToneLog speaker;
  FixedCalendar calendar;
  SeededRandom random;
  TempDir folder;
  HostFileSystem files;
  VirtualSerialPorts serial;
  EndChain end;
  Platform platform;
};

}  // namespace astrion::testing
