#include "support/virtual_platform.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace astrion::testing {

namespace {

// Make codes of the main block, by lower-case ASCII character (US layout).
constexpr ScanCode ScanCodeOfCharacter(std::uint8_t c) {
  constexpr std::string_view kRow1 = "1234567890-=";
  constexpr std::string_view kRow2 = "qwertyuiop[]";
  constexpr std::string_view kRow3 = "asdfghjkl;'`";
  constexpr std::string_view kRow4 = "\\zxcvbnm,./";
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
  if (c == ' ') return scan::kSpace;
  if (c == kEnterCharacter) return scan::kEnter;
  if (c == kBackspaceCharacter) return scan::kBackspace;
  const auto find = [c](std::string_view row, int first) -> ScanCode {
    const auto at = row.find(static_cast<char>(c));
    return at == std::string_view::npos ? 0 : static_cast<ScanCode>(first + static_cast<int>(at));
  };
  if (ScanCode code = find(kRow1, 2)) return code;
  if (ScanCode code = find(kRow2, 16)) return code;
  if (ScanCode code = find(kRow3, 30)) return code;
  return find(kRow4, 43);
}

}  // namespace

// ---- ScriptedKeyboard ----

void ScriptedKeyboard::AddStep(Step step) {
  std::lock_guard lock(mutex_);
  step.gapMs += pendingGapMs_;
  step.condition = std::move(pendingCondition_);
  pendingGapMs_ = 0;
  pendingCondition_ = nullptr;
  steps_.push_back(std::move(step));
}

ScriptedKeyboard& ScriptedKeyboard::Press(ScanCode make, bool extended) {
  Step step;
  if (extended) step.portBytes.push_back(scan::kExtendedPrefix);
  step.portBytes.push_back(make);
  AddStep(std::move(step));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Release(ScanCode make, bool extended) {
  Step step;
  if (extended) step.portBytes.push_back(scan::kExtendedPrefix);
  step.portBytes.push_back(static_cast<std::uint8_t>(make | scan::kBreakBit));
  AddStep(std::move(step));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Tap(ScanCode make, bool extended, int holdMs) {
  Press(make, extended);
  Idle(holdMs);
  Release(make, extended);
  return Idle(20);
}

ScriptedKeyboard& ScriptedKeyboard::Type(std::string_view cp437) {
  for (char c : cp437) {
    const auto character = static_cast<std::uint8_t>(c);
    const ScanCode make = ScanCodeOfCharacter(character);
    Step press;
    if (make != 0) press.portBytes.push_back(make);
    press.hasKeystroke = true;
    press.keystroke = Keystroke{make, character};
    AddStep(std::move(press));
    if (make != 0) {
      Idle(10);
      Step release;
      release.portBytes.push_back(static_cast<std::uint8_t>(make | scan::kBreakBit));
      AddStep(std::move(release));
    }
    Idle(10);
  }
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::PortBytes(std::vector<std::uint8_t> bytes) {
  Step step;
  step.portBytes = std::move(bytes);
  AddStep(std::move(step));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Idle(int milliseconds) {
  std::lock_guard lock(mutex_);
  pendingGapMs_ += milliseconds;
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::When(std::function<bool()> condition) {
  std::lock_guard lock(mutex_);
  pendingCondition_ = std::move(condition);
  return *this;
}

bool ScriptedKeyboard::Finished() {
  std::lock_guard lock(mutex_);
  return steps_.empty() && !HasUnread();
}

bool ScriptedKeyboard::FireDueStep() {
  std::lock_guard lock(mutex_);
  const Microseconds now = clock_.Now();
  if (steps_.empty()) {
    if (now - lastFired_ > patience_) {
      throw std::runtime_error("scripted keyboard: the program still waits for keys");
    }
    return false;
  }
  if (HasUnread()) return false;
  Step& step = steps_.front();
  if (now < lastFired_ + std::chrono::milliseconds(step.gapMs)) return false;
  if (step.condition && !step.condition()) {
    if (now - lastFired_ > patience_) {
      throw std::runtime_error("scripted keyboard: a step's condition never came true");
    }
    return false;
  }
  for (std::uint8_t byte : step.portBytes) portQueue_.push_back(byte);
  if (step.hasKeystroke) keystrokes_.push_back(step.keystroke);
  steps_.pop_front();
  lastFired_ = now;
  return true;
}

void ScriptedKeyboard::WaitForInput() {
  // A poll that finds nothing new counts as a millisecond of waiting.
  clock_.Pause(1);
}

std::uint8_t ScriptedKeyboard::ReadDataPort() {
  FireDueStep();
  {
    std::lock_guard lock(mutex_);
    if (!portQueue_.empty()) {
      portByte_ = portQueue_.front();
      portQueue_.pop_front();
      return portByte_;
    }
  }
  WaitForInput();
  std::lock_guard lock(mutex_);
  return portByte_;
}

bool ScriptedKeyboard::KeystrokeWaiting() {
  std::lock_guard lock(mutex_);
  return !keystrokes_.empty();
}

Keystroke ScriptedKeyboard::TakeKeystroke() {
  for (;;) {
    FireDueStep();
    {
      std::lock_guard lock(mutex_);
      if (!keystrokes_.empty()) {
        const Keystroke keystroke = keystrokes_.front();
        keystrokes_.pop_front();
        // The line input does not read the port: it shows only the newest byte.
        if (!portQueue_.empty()) {
          portByte_ = portQueue_.back();
          portQueue_.clear();
        }
        return keystroke;
      }
      if (!portQueue_.empty()) {
        portByte_ = portQueue_.back();
        portQueue_.clear();
      }
    }
    WaitForInput();
  }
}

std::uint8_t ScriptedKeyboard::ReadFlags() { return flags; }
void ScriptedKeyboard::WriteFlags(std::uint8_t newFlags) { flags = newFlags; }

// ---- ToneLog ----

int ToneLog::CountTones(std::uint16_t hertz) const {
  int count = 0;
  for (const ToneChange& change : changes) count += change.hertz == hertz ? 1 : 0;
  return count;
}

int ToneLog::CountStarts() const {
  int count = 0;
  for (const ToneChange& change : changes) count += change.hertz != 0 ? 1 : 0;
  return count;
}

// ---- SeededRandom ----

int SeededRandom::NextDigit() {
  if (!scripted.empty()) {
    const int digit = scripted.front();
    scripted.pop_front();
    return digit;
  }
  return std::uniform_int_distribution<int>(0, 9)(engine_);
}

// ---- Cable ----

VirtualCable::VirtualCable(VirtualTime& time) {
  a_.time_ = &time;
  b_.time_ = &time;
  a_.peer_ = &b_;
  b_.peer_ = &a_;
}

void CableEnd::StartReceiving(std::function<void(std::uint8_t)> onByte) {
  std::lock_guard lock(mutex_);
  onByte_ = std::move(onByte);
}

void CableEnd::StopReceiving() {
  std::lock_guard lock(mutex_);
  onByte_ = nullptr;
}

bool CableEnd::Send(std::uint8_t byte, Microseconds /*timeout*/) {
  sent.push_back(byte);
  if (time_ == nullptr || peer_ == nullptr) return true;
  const Microseconds now = time_->Now();
  const Microseconds start = lineFreeAt_ > now ? lineFreeAt_ : now;
  lineFreeAt_ = start + kCharacterTime;
  CableEnd* peer = peer_;
  time_->Schedule(lineFreeAt_, [peer, byte] { peer->Arrive(byte); });
  return true;
}

void CableEnd::Arrive(std::uint8_t byte) {
  std::function<void(std::uint8_t)> onByte;
  {
    std::lock_guard lock(mutex_);
    onByte = onByte_;
  }
  if (onByte) onByte(byte);
}

// ---- Serial ports ----

int VirtualSerialPorts::Count() {
  int count = 0;
  for (int n = 1; n <= 4; ++n) count += ports_[n] != nullptr ? 1 : 0;
  return count;
}

ByteTransport* VirtualSerialPorts::Port(int number) {
  return number >= 1 && number <= 4 ? ports_[number] : nullptr;
}

void VirtualSerialPorts::Attach(int number, ByteTransport* transport) {
  if (number >= 1 && number <= 4) ports_[number] = transport;
}

// ---- TempDir ----

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "astrion-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// ---- VirtualMachine ----

VirtualMachine::VirtualMachine(VirtualTime* sharedTime)
    : ownTime_(sharedTime ? nullptr : std::make_unique<VirtualTime>()),
      clock(sharedTime ? *sharedTime : *ownTime_),
      keyboard(clock),
      speaker(clock),
      files(folder.Path()),
      platform{screen, keyboard, speaker, clock, calendar, random, files, serial, end} {}

void VirtualMachine::InstallFile(std::string_view name, std::string_view content) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string VirtualMachine::ReadFile(std::string_view name) const {
  std::ifstream in(folder / name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string VirtualMachine::Row(int row) const { return Text(1, row, VideoMemory::kColumns); }

std::string VirtualMachine::Text(int column, int row, int length) const {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    text.push_back(static_cast<char>(screen.At(c, row).character));
  }
  return text;
}

}  // namespace astrion::testing
