#include "platform/host/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "platform/host/flood_guard.h"

namespace astrion {

namespace {

constexpr std::size_t kReadChunk = 256;

// Remaining time of a wait as a ppoll timeout; null waits for ever.
const timespec* TimeLeft(std::chrono::steady_clock::time_point deadline, bool forever,
                         timespec& storage) {
  if (forever) return nullptr;
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
      deadline - std::chrono::steady_clock::now());
  const long long nanos = left.count() > 0 ? left.count() : 0;
  storage.tv_sec = static_cast<time_t>(nanos / 1'000'000'000);
  storage.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
  return &storage;
}

// Hands every byte that arrives to `onByte` until `stopFd` becomes readable.
// A line that hangs up or fails is dead until it is configured again; one
// whose peer floods it is not read again in this opening of the port.
void ReceiveLoop(int fd, int stopFd, const std::function<void(std::uint8_t)>& onByte) {
  bool lineAlive = fd >= 0;
  FloodGuard guard;
  guard.Reset(FloodGuard::Clock::now());
  std::array<std::uint8_t, kReadChunk> chunk{};
  for (;;) {
    std::array<pollfd, 2> watched{{{stopFd, POLLIN, 0}, {lineAlive ? fd : -1, POLLIN, 0}}};
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((watched[0].revents & POLLIN) != 0) return;
    if (watched[1].revents == 0) continue;
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got > 0 && !guard.Admit(static_cast<std::size_t>(got), FloodGuard::Clock::now())) {
      lineAlive = false;
    } else if (got > 0) {
      for (ssize_t i = 0; i < got; ++i) onByte(chunk[static_cast<std::size_t>(i)]);
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      lineAlive = false;
    }
  }
}

}  // namespace

SerialDevice::SerialDevice(std::string path) : path_(std::move(path)) {}

SerialDevice::~SerialDevice() {
  StopReceiving();
  if (fd_ >= 0) ::close(fd_);
}

void SerialDevice::OpenIfNeeded() {
  if (fd_ >= 0 || openTried_) return;
  openTried_ = true;
  fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ >= 0 && !ApplyLineSettings()) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool SerialDevice::ApplyLineSettings() {
  termios settings{};
  if (::tcgetattr(fd_, &settings) != 0) return false;
  ::cfmakeraw(&settings);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0) return false;
  return ::tcsetattr(fd_, TCSANOW, &settings) == 0;
}

void SerialDevice::Configure() {
  std::lock_guard lock(mutex_);
  // While the receiver runs it keeps the descriptor it was given.
  if (!receiver_.joinable()) {
    if (fd_ >= 0 && !ApplyLineSettings()) {
      ::close(fd_);
      fd_ = -1;
    }
    openTried_ = false;
    OpenIfNeeded();
  } else if (fd_ >= 0) {
    ApplyLineSettings();
  }
  // Like a UART that is set up afresh: what arrived before is gone.
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

void SerialDevice::StartReceiving(std::function<void(std::uint8_t)> onByte) {
  std::lock_guard lock(mutex_);
  if (receiver_.joinable()) return;
  OpenIfNeeded();
  stop_.Clear();
  receiver_ = std::thread(ReceiveLoop, fd_, stop_.Fd(), std::move(onByte));
}

void SerialDevice::StopReceiving() {
  std::thread receiver;
  {
    std::lock_guard lock(mutex_);
    receiver = std::move(receiver_);
  }
  if (!receiver.joinable()) return;
  stop_.Signal();
  receiver.join();
}

bool SerialDevice::Send(std::uint8_t byte, Microseconds timeout) {
  std::lock_guard lock(mutex_);
  OpenIfNeeded();
  if (fd_ < 0) return false;
  // Beyond a day is as good as for ever, and keeps the deadline from overflowing.
  const bool forever = timeout > std::chrono::hours(24);
  const auto deadline = forever ? std::chrono::steady_clock::time_point::max()
                                : std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const ssize_t written = ::write(fd_, &byte, 1);
    if (written == 1) return true;
    if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
    timespec storage{};
    const timespec* left = TimeLeft(deadline, forever, storage);
    if (left != nullptr && left->tv_sec == 0 && left->tv_nsec == 0) return false;
    pollfd writable{fd_, POLLOUT, 0};
    const int ready = ::ppoll(&writable, 1, left, nullptr);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && (writable.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
  }
}

}  // namespace astrion
