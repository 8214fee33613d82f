// The other side of a pseudo-terminal, for the front end's tests: gathers
// what the program writes and answers its questions as a terminal would.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/terminal/terminal_probe.h"

namespace astrion::testing {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

class FakeTerminal {
 public:
  enum class Kind { kSilent, kTmux, kKitty };

  explicit FakeTerminal(Kind kind) : FakeTerminal(AnswerOf(kind)) {}
  // Answers the program's questions with `answer`; `grantsResize`: acts on
  // the window operation that sets the size, as xterm does.
  // `readNow` false: nothing is read before StartReading(), so that a test
  // may fork while its process has no other thread.
  explicit FakeTerminal(std::string answer, int columns = 80, int rows = 25, bool grantsResize = false,
                        bool readNow = true)
      : answer_(std::move(answer)), grantsResize_(grantsResize) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    if (readNow) StartReading();
  }
  void StartReading() {
    if (!reader_.joinable()) reader_ = std::thread([this] { Read(); });
  }
  ~FakeTerminal() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
  }

  int Slave() const { return slave_; }
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    output_.clear();
  }
  void Type(std::string_view bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void HangUp() {
    stop_ = true;
    reader_.join();
    ::close(master_);
    master_ = -1;
  }
  std::string Output() {
    std::lock_guard lock(mutex_);
    return output_;
  }
  // Waits until the program has written `text`.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds patience = 10s) {
    const auto giveUp = Steady::now() + patience;
    while (Steady::now() < giveUp) {
      if (Output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

 private:
  void Read() {
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 5) <= 0) continue;
      char buffer[4096];
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) continue;
      std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(count));
      if (!answered_ && output_.find(TerminalProbe::kQuery) != std::string::npos) {
        answered_ = true;
        Answer(answer_);
      }
      if (grantsResize_) GrantResize();
    }
  }
  static std::string AnswerOf(Kind kind) {
    switch (kind) {
      case Kind::kKitty:
        return "\x1b[?0u\x1b[?2026;2$y\x1b[?62;22c";
      case Kind::kTmux:
        return "\x1b[?1;2c";
      case Kind::kSilent:
        break;
    }
    return "";
  }
  void Answer(std::string_view bytes) {
    if (!bytes.empty()) [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size());
  }
  // CSI 8 ; rows ; columns t, from where the last one was seen.
  void GrantResize() {
    const std::size_t at = output_.find("\x1b[8;", resizeSeen_);
    if (at == std::string::npos) return;
    const std::size_t end = output_.find('t', at);
    if (end == std::string::npos) return;
    int rows = 0;
    int columns = 0;
    if (std::sscanf(output_.c_str() + at, "\x1b[8;%d;%dt", &rows, &columns) == 2) Resize(columns, rows);
    resizeSeen_ = end;
  }

  std::string answer_;
  bool grantsResize_ = false;
  std::size_t resizeSeen_ = 0;
  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
  bool answered_ = false;
};

}  // namespace astrion::testing
