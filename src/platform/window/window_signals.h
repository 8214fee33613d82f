// The signals that end the program while the window is open: SIGINT,
// SIGTERM, SIGHUP and SIGQUIT. A handler only leaves the signal's number in a
// pipe; a thread of its own reads it and hands it on to the main flow,
// which may be asleep in the window system's wait.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace astrion::window {

class WindowSignals {
 public:
  // `arrived` runs on the watching thread, once per signal.
  explicit WindowSignals(std::function<void(int signal)> arrived);
  ~WindowSignals();  // the previous handlers back
  WindowSignals(const WindowSignals&) = delete;
  WindowSignals& operator=(const WindowSignals&) = delete;

 private:
  void Watch();

  std::function<void(int)> arrived_;
  int pipe_[2] = {-1, -1};
  std::thread watcher_;
};

}  // namespace astrion::window
