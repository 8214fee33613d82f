// The terminal while the program owns it: its modes, the thread that reads
// what it sends, the queues the keyboard reads, and the presentation of video
// memory. The keyboard and the clock of the front end wait here.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <termios.h>
#include <thread>

#include "platform/end_chain.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/input_queues.h"
#include "platform/terminal/key_gate.h"
#include "platform/terminal/renderer.h"
#include "platform/video_memory.h"

namespace astrion {

class TerminalSession {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // The kitty protocol's answer must come within this time, or never.
  static constexpr std::chrono::milliseconds kKittyAnswerWait{200};

  TerminalSession(VideoMemory& screen, EndChain& end, int inputFd, int outputFd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // A terminal smaller than this is asked to become this size.
  static constexpr int kWantedColumns = VideoMemory::kColumns;
  static constexpr int kWantedRows = VideoMemory::kRows;
  // How long the terminal may take to act on that request.
  static constexpr std::chrono::milliseconds kResizeWait{150};

  void Start();
  // The last screen stays; the prompt that follows starts on a fresh line.
  void Restore(Renderer::End end = Renderer::End::kAfterCursor);
  bool Kitty() const { return kittyPushed_; }

  // Main flow only. Writes a frame when video memory changed, the terminal
  // was resized or the blinking cells' phase flipped.
  void Present();
  // When a frame is next due with video memory unchanged (a blink phase
  // flip), for waits to wake then; nothing when none is.
  std::optional<TimePoint> NextPresentTime() const;
  // Ends the program when a signal asked for it since the last look, and
  // suspends it for Ctrl+Z.
  void CheckForEnd();

  // Main flow: presents, then waits until `readyLocked()` (tested with the
  // queues locked) holds, or until `deadline`; true when ready.
  bool WaitForInput(const std::function<bool(InputQueues&)>& readyLocked, std::optional<TimePoint> deadline);
  // Main flow: presents, then waits until `ready()` (tested without any lock
  // held) holds after a Wake(), or until `deadline`.
  bool WaitForWake(const std::function<bool()>& ready, std::optional<TimePoint> deadline);
  void Wake();
  // Runs `action` on the queues with them locked.
  template <typename Action>
  auto WithQueues(Action action) {
    std::lock_guard lock(mutex_);
    return action(queues_);
  }

 private:
  void ReadInput();
  void UpdateTerminalSize();
  void RequestSize();
  void EnterGameModes();
  void Suspend();
  // Acts on a key that stood for a signal; the queues' lock is held.
  void TakeSignalKeyLocked();
  // The earlier of `deadline` and the next frame due.
  std::optional<TimePoint> WakeTime(std::optional<TimePoint> deadline) const;
  bool NeedsAttention() const { return endSignal_.load() != 0 || resized_.load() || suspend_.load(); }
  void WriteToTerminal(std::string_view bytes);
  void UpdateCrashRestore();
  std::string RestoreBytes(Renderer::End end) const;
  void StopReader();

  VideoMemory& screen_;
  EndChain& end_;
  int inputFd_;
  int outputFd_;
  bool started_ = false;
  bool restored_ = false;
  bool haveTermios_ = false;
  termios savedTermios_{};
  bool kittyPushed_ = false;
  int wakePipe_[2] = {-1, -1};
  // The size the terminal had before it was asked for 80 x 25 (0: not asked).
  int oldColumns_ = 0;
  int oldRows_ = 0;
  GlyphEncoding encoding_;

  // Main flow only.
  Renderer renderer_;
  std::string frame_;
  std::uint64_t presentedRevision_ = 0;
  bool presentedOnce_ = false;

  // Shared with the reader thread and the serial receivers.
  std::mutex mutex_;
  std::condition_variable changed_;
  InputQueues queues_;
  InputDecoder decoder_;
  KeyGate gate_{queues_};
  std::uint64_t wakeCount_ = 0;
  std::atomic<int> endSignal_{0};
  std::atomic<bool> suspend_{false};
  std::atomic<bool> resized_{false};
  std::atomic<bool> stopReader_{false};
  std::thread reader_;
};

}  // namespace astrion
