#include "platform/terminal/terminal_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace astrion::terminal_signals {

namespace {

constexpr std::array<int, 6> kWakingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP};
constexpr std::array<int, 2> kCrashSignals = {SIGSEGV, SIGABRT};

// Signal handlers can reach only these.
struct HandlerState {
  int inputFd = -1;
  int outputFd = -1;
  int wakeFd = -1;
  bool haveTermios = false;
  termios savedTermios{};
  // Two buffers: a frame fills the idle one and then flips `current`, so a
  // handler never reads a half-written restore string.
  // Room for the longest: kitty's flags, a palette of 16 reported entries
  // (at most 22 bytes each), the title, colours, the cursor and the size.
  std::array<std::array<char, 1024>, 2> restore{};
  std::array<std::size_t, 2> restoreLength{};
  std::atomic<int> current{0};
  bool installed = false;
  std::array<struct sigaction, kWakingSignals.size()> previousWaking{};
  std::array<struct sigaction, kCrashSignals.size()> previousCrash{};
};
HandlerState state;

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void OnWakingSignal(int signal) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  if (state.wakeFd >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(state.wakeFd, &byte, 1);
  }
  errno = savedErrno;
}

void OnCrashSignal(int signal) {
  const int index = state.current.load();
  WriteAll(state.outputFd, state.restore[static_cast<std::size_t>(index)].data(),
           state.restoreLength[static_cast<std::size_t>(index)]);
  if (state.haveTermios) ::tcsetattr(state.inputFd, TCSANOW, &state.savedTermios);
  // The handler was reset on entry: raised again, the signal ends the process.
  ::raise(signal);
}

sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kWakingSignals) sigaddset(&set, signal);
  sigaddset(&set, SIGABRT);
  return set;
}

}  // namespace

void Install(int inputFd, int outputFd, const termios* saved, int wakeFd) {
  if (state.installed) Uninstall();
  state.inputFd = inputFd;
  state.outputFd = outputFd;
  state.wakeFd = wakeFd;
  state.haveTermios = saved != nullptr;
  if (saved != nullptr) state.savedTermios = *saved;

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnWakingSignal;
  for (std::size_t i = 0; i < kWakingSignals.size(); ++i) {
    ::sigaction(kWakingSignals[i], &action, &state.previousWaking[i]);
  }
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  action.sa_handler = OnCrashSignal;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    ::sigaction(kCrashSignals[i], &action, &state.previousCrash[i]);
  }
  state.installed = true;
}

void Uninstall() {
  if (!state.installed) return;
  for (std::size_t i = 0; i < kWakingSignals.size(); ++i) {
    ::sigaction(kWakingSignals[i], &state.previousWaking[i], nullptr);
  }
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    ::sigaction(kCrashSignals[i], &state.previousCrash[i], nullptr);
  }
  state.wakeFd = -1;
  state.installed = false;
}

void SetCrashRestore(std::string_view bytes) {
  const int next = 1 - state.current.load();
  auto& buffer = state.restore[static_cast<std::size_t>(next)];
  const std::size_t length = std::min(bytes.size(), buffer.size());
  std::memcpy(buffer.data(), bytes.data(), length);
  state.restoreLength[static_cast<std::size_t>(next)] = length;
  state.current.store(next);
}

void StopThisProcess() {
  struct sigaction stopping {};
  sigemptyset(&stopping.sa_mask);
  stopping.sa_handler = SIG_DFL;
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stopping, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigset_t previous;
  pthread_sigmask(SIG_UNBLOCK, &set, &previous);
  // Delivered to this thread before raise returns: the process stops here.
  ::raise(SIGTSTP);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
}

HeldSignals::HeldSignals() {
  const sigset_t set = HandledSet();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

HeldSignals::~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void HoldAllSignalsInThisThread() {
  sigset_t all;
  sigfillset(&all);
  // A fault must still reach its handler: held off, it would kill at once.
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, signal);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace astrion::terminal_signals
