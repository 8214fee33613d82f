// The terminal while the program owns it: its modes, the thread that reads
// what it sends into the host's input, and the presentation of video memory.
// The host's keyboard and clock wait here.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <termios.h>
#include <thread>

#include "platform/end_chain.h"
#include "platform/host/front_end.h"
#include "platform/host/host_input.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/video_memory.h"

namespace astrion {

class TerminalSession final : public FrontEnd {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // The kitty protocol's answer must come within this time, or never.
  static constexpr std::chrono::milliseconds kKittyAnswerWait{200};

  TerminalSession(VideoMemory& screen, EndChain& end, HostInput& input, int inputFd, int outputFd);
  ~TerminalSession() override;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void Start();
  void Restore();
  bool Kitty() const { return kittyPushed_; }

  Microseconds Now() override;
  // Main flow only. Writes a frame when video memory changed or the terminal
  // was resized.
  void Present() override;
  // Ends the program when a signal asked for it since the last look.
  void CheckForEnd() override;
  void Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) override;

 private:
  void ReadInput();
  void UpdateTerminalSize();
  void WriteToTerminal(std::string_view bytes);
  void UpdateCrashRestore();
  std::string RestoreBytes() const;
  void StopReader();

  VideoMemory& screen_;
  EndChain& end_;
  HostInput& input_;
  int inputFd_;
  int outputFd_;
  bool started_ = false;
  bool restored_ = false;
  bool haveTermios_ = false;
  termios savedTermios_{};
  bool kittyPushed_ = false;
  int wakePipe_[2] = {-1, -1};

  // Main flow only.
  Renderer renderer_;
  std::string frame_;
  std::uint64_t presentedRevision_ = 0;
  bool presentedOnce_ = false;

  // The reader thread's, once it runs.
  InputDecoder decoder_;

  // Shared with the reader thread.
  std::atomic<int> endSignal_{0};
  std::atomic<bool> resized_{false};
  std::atomic<bool> stopReader_{false};
  std::thread reader_;
};

}  // namespace astrion
