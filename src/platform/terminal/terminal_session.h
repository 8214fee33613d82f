// The terminal while the program owns it: its modes, the thread that reads
// what it sends into the host's input, and the presentation of video memory.
// The host's keyboard and clock wait here.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <termios.h>
#include <thread>

#include "platform/end_chain.h"
#include "platform/host/host_input.h"
#include "platform/host/pressed_keys.h"
#include "platform/host/host_session.h"
#include "platform/terminal/glyph_encoding.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/video_memory.h"

namespace astrion {

class TerminalSession final : public HostSession {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // The kitty protocol's answer must come within this time, or never.
  static constexpr std::chrono::milliseconds kKittyAnswerWait{200};

  TerminalSession(VideoMemory& screen, EndChain& end, int inputFd = 0, int outputFd = 1);
  ~TerminalSession() override;

  // A terminal smaller than this is asked to become this size.
  static constexpr int kWantedColumns = VideoMemory::kColumns;
  static constexpr int kWantedRows = VideoMemory::kRows;
  // How long the terminal may take to act on that request.
  static constexpr std::chrono::milliseconds kResizeWait{150};

  void Start();
  // The last screen stays; the prompt that follows starts on a fresh line.
  void Restore(Renderer::End end = Renderer::End::kAfterCursor);

  Microseconds Now() override;
  // Main flow only. Writes a frame when video memory changed, the terminal
  // was resized or the blinking cells' phase flipped.
  void Present() override;
  // Ends the program when a signal asked for it since the last look, and
  // suspends it for Ctrl+Z.
  void CheckForEnd() override;
  // Where the presenter blinks: the next phase flip of the blinking cells.
  std::optional<Microseconds> NextBlinkFlip() override;
  void Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) override;

 private:
  // The time the game sees: the monotonic clock less the spans it was held
  // (stopped, or behind the size notice), so that its waits do not run then.
  Microseconds GameNow() const { return MonotonicNow() - Microseconds{held_.load()}; }
  static Microseconds MonotonicNow();
  // While the size notice shows, the game waits here, as while stopped;
  // true if it did.
  bool HoldWhileNoticeShows();
  // The keys the game saw go down go up: what happens to them next is unseen.
  void ForgetHeldKeys();
  // The terminal is still the size asked of it: no resize by the player since.
  bool StillRequestedSize() const;
  void ReadInput();
  // A frame as of `now`, which chooses the blink phase.
  void PresentAt(Microseconds now);
  void UpdateTerminalSize();
  void RequestSize();
  void EnterGameModes();
  // The VGA's colours in the basic palette, where the terminal reported its own.
  void EnterPalette();
  // The title names the stand-ins, the old one kept by the terminal.
  void EnterTitle();
  void Suspend();
  // Acts on a key that stood for a signal (0: none).
  void SignalKey(int signal);
  void WriteToTerminal(std::string_view bytes);
  void UpdateCrashRestore();
  std::string RestoreBytes(Renderer::End end) const;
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
  // The size the terminal had before it was asked for 80 x 25 (0: not asked).
  int oldColumns_ = 0;
  int oldRows_ = 0;
  int requestedColumns_ = 0;
  int requestedRows_ = 0;
  GlyphEncoding encoding_;
  // What gives the basic palette back as the terminal reported it; empty
  // where the palette is left alone.
  std::string reportedPalette_;
  bool titled_ = false;

  // Main flow only.
  Renderer renderer_;
  std::string frame_;
  std::uint64_t presentedRevision_ = 0;
  bool presentedOnce_ = false;

  // The reader thread's, once it runs.
  InputDecoder decoder_;

  // Under the input's lock.
  PressedKeys pressed_;

  // Shared with the reader thread.
  std::atomic<std::int64_t> held_{0};  // microseconds
  std::atomic<int> endSignal_{0};
  std::atomic<bool> suspend_{false};
  // Keys reach the game: false while the size notice shows.
  std::atomic<bool> keysOpen_{true};
  std::atomic<bool> resized_{false};
  std::atomic<bool> stopReader_{false};
  std::thread reader_;
};

}  // namespace astrion
