/*
 * Supplies the devices a program runs on in a test: a tone log, digits that can be scripted,
 * serial cables, a temporary folder and the machine that joins them. Time passes on one
 * VirtualTime: the log stamps its entries from the machine's clock, and a cable schedules each
 * byte's arrival at its peer. VirtualMachine builds its members in declared order, later ones on
 * references to earlier ones, and gathers them into `platform`.
 */
#include "support/virtual_platform.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace astrion::testing {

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
  // A scripted digit draws nothing from the engine, so the seeded sequence goes on where it stood
  // once the script is used up.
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
  // A byte sent while the line is busy goes behind the earlier ones: two sent at 0 µs arrive at
  // 1042 and 2084 µs.
  const Microseconds start = lineFreeAt_ > now ? lineFreeAt_ : now;
  lineFreeAt_ = start + kCharacterTime;
  CableEnd* peer = peer_;
  time_->Schedule(lineFreeAt_, [peer, byte] { peer->Arrive(byte); });
  return true;
}

void CableEnd::Arrive(std::uint8_t byte) {
  std::function<void(std::uint8_t)> onByte;
  {
    // Copied under the lock but called outside it, so the handler may itself call StartReceiving
    // or StopReceiving without a deadlock.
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
  // mkdtemp replaces the X's in the string itself, so `pattern` holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The owner's rights come back first, since a folder made read-only could not be emptied. Errors
  // are dropped because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// ---- VirtualMachine ----

VirtualMachine::VirtualMachine(VirtualTime* sharedTime)
    : ownTime_(sharedTime ? nullptr : std::make_unique<VirtualTime>()),
      time(sharedTime ? *sharedTime : *ownTime_),
      keys(time),
      session(time, screen, keys),
      host(session),
      keyboard(host.GetKeyboard(), keys),
      clock(host.GetClock()),
      speaker(clock),
      files(folder.Path()),
      platform(PlatformOf(screen, keyboard, clock, speaker, calendar, random, files, serial, end)) {}

void VirtualMachine::InstallFile(std::string_view name, std::string_view content) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string VirtualMachine::ReadFile(std::string_view name) const {
  // A file that cannot be opened reads as an empty string, just like an empty file.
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
