/*
 * Turns the ending signals into calls of `arrived_` on an ordinary thread, because a signal
 * handler itself may do very little. OnSignal writes the signal's number as one byte into a pipe;
 * Watch sleeps at the other end and passes the bytes on. The constructor sets up pipe and thread
 * before the handlers, and the destructor goes the other way, handlers first.
 */
#include "platform/window/window_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace astrion::window {

namespace {

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// A byte that is no signal's number: the watcher is to stop.
constexpr unsigned char kStopByte = 0xFF;

// A handler reaches its pipe only through a variable of the file: one window
// per process.
std::atomic<int> signalPipe{-1};
// Filled by the constructor and put back by the destructor, index for index with kEndingSignals.
std::array<struct sigaction, kEndingSignals.size()> previousActions{};

void OnSignal(int signal) {
  // The write may change errno while the interrupted code has yet to look at its own.
  const int savedErrno = errno;
  const int fd = signalPipe.load();
  const auto byte = static_cast<unsigned char>(signal);
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

WindowSignals::WindowSignals(std::function<void(int signal)> arrived) : arrived_(std::move(arrived)) {
  // Without a pipe no handler is installed, and pipe_ stays at -1, which the destructor checks.
  // O_NONBLOCK keeps a full pipe from blocking the handler.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signalPipe = pipe_[1];
  {
    // The watcher takes no signals itself.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    // A new thread inherits its creator's mask, so the block has to stand before the thread starts
    // and be lifted only afterwards.
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    watcher_ = std::thread([this] { Watch(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], &action, &previousActions[i]);
  }
}

WindowSignals::~WindowSignals() {
  if (pipe_[1] < 0) return;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], &previousActions[i], nullptr);
  }
  signalPipe = -1;
  [[maybe_unused]] const ssize_t ignored = ::write(pipe_[1], &kStopByte, 1);
  // The join comes before the closing, since Watch still polls and reads the pipe until it meets
  // the stop byte.
  if (watcher_.joinable()) watcher_.join();
  for (int& fd : pipe_) {
    ::close(fd);
    fd = -1;
  }
}

void WindowSignals::Watch() {
  for (;;) {
    pollfd watched{pipe_[0], POLLIN, 0};
    // After EINTR the read may find the pipe empty; it then returns -1 at once and the loop below
    // runs zero times.
    if (::poll(&watched, 1, -1) < 0 && errno != EINTR) return;
    std::array<unsigned char, 16> bytes{};
    const ssize_t count = ::read(pipe_[0], bytes.data(), bytes.size());
    for (ssize_t i = 0; i < count; ++i) {
      const unsigned char byte = bytes[static_cast<std::size_t>(i)];
      if (byte == kStopByte) return;
      arrived_(byte);
    }
  }
}

}  // namespace astrion::window
