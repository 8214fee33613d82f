// The platform of a test: video memory to inspect, a scripted keyboard, a tone
// log, a fixed date, seeded random digits, a temporary folder as the current
// directory and serial ports on virtual null-modem cables, all on virtual time.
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

#include "platform/scan_codes.h"
#include "platform/host/host_file_system.h"
#include "platform/platform.h"
#include "support/virtual_time.h"

namespace astrion::testing {

// A keyboard that plays a script. Each step fires once the program asks for
// input and has read everything before it, and not before its gap has passed
// since the previous step, so scripts need no knowledge of how long the
// program's pauses and animations take.
class ScriptedKeyboard final : public Keyboard {
 public:
  explicit ScriptedKeyboard(VirtualClock& clock) : clock_(clock) {}

  // Press and release, with `holdMs` between them; extended keys (the separate
  // cursor block, right Ctrl/Alt) send their 0xE0 prefix.
  ScriptedKeyboard& Tap(ScanCode make, bool extended = false, int holdMs = 30);
  ScriptedKeyboard& Press(ScanCode make, bool extended = false);
  ScriptedKeyboard& Release(ScanCode make, bool extended = false);
  // Typed text for the line input: one keystroke per CP437 byte (13 is Enter,
  // 8 Backspace), each with its key's make and break codes where it has one.
  ScriptedKeyboard& Type(std::string_view cp437);
  // Raw bytes at the port, one step.
  ScriptedKeyboard& PortBytes(std::vector<std::uint8_t> bytes);
  // Waits this long before the next step.
  ScriptedKeyboard& Idle(int milliseconds);
  // Lets the script's next step wait for a condition as well (e.g. a text on
  // the screen), tested whenever the program asks for input.
  ScriptedKeyboard& When(std::function<bool()> condition);

  // True when every step has fired and every byte was read.
  bool Finished();
  // The program asked for input this long after the script ran out, or a step
  // waited this long for its condition: the test fails instead of waiting forever.
  void SetPatience(std::chrono::milliseconds patience) { patience_ = patience; }

  std::uint8_t ReadDataPort() override;
  bool KeystrokeWaiting() override;
  Keystroke TakeKeystroke() override;
  std::uint8_t ReadFlags() override;
  void WriteFlags(std::uint8_t flags) override;
  void RefreshLights() override { ++lightRefreshes_; }

  std::uint8_t flags = 0;
  int lightRefreshes_ = 0;

 private:
  struct Step {
    int gapMs = 0;
    std::vector<std::uint8_t> portBytes;
    bool hasKeystroke = false;
    Keystroke keystroke;
    std::function<bool()> condition;
  };

  void AddStep(Step step);
  // Fires the next step when it is due; true when it fired.
  bool FireDueStep();
  bool HasUnread() const { return !portQueue_.empty() || !keystrokes_.empty(); }
  void WaitForInput();

  VirtualClock& clock_;
  std::mutex mutex_;
  std::deque<Step> steps_;
  int pendingGapMs_ = 0;
  std::function<bool()> pendingCondition_;
  std::deque<std::uint8_t> portQueue_;
  std::uint8_t portByte_ = 0;
  std::deque<Keystroke> keystrokes_;
  Microseconds lastFired_{0};
  std::chrono::milliseconds patience_{std::chrono::minutes(30)};
};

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

 private:
  std::unique_ptr<VirtualTime> ownTime_;

 public:
  VirtualClock clock;
  VideoMemory screen;
  ScriptedKeyboard keyboard;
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
