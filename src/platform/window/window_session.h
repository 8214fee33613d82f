// The window while the program owns it: SDL's video, the events that become
// the keyboard's bytes, and the presentation of video memory as the VGA shows
// it. Everything here runs on the main flow, as SDL's video wants; other
// threads (serial receivers, the signal watcher) only post an event that
// ends the main flow's sleep.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/end_chain.h"
#include "platform/host/front_end.h"
#include "platform/host/host_input.h"
#include "platform/keyboard.h"
#include "platform/vga/text_mode_raster.h"
#include "platform/video_memory.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_layout.h"
#include "platform/window/window_signals.h"

namespace astrion::window {

struct WindowOptions {
  bool aspect = false;  // cells shown 9 x 20, about the VGA monitor's 4 : 3
  int scale = 0;        // the starting scale; 0: the largest that fits the desktop
  // At an end of the program's own (not a closed window, not a signal) the
  // last screen stays, as it stays in a terminal, until a key or the close.
  bool holdLastScreen = false;
};

inline constexpr const char* kWindowTitle = "Astrion Vuvav 3O";

class WindowSession final : public FrontEnd {
 public:
  WindowSession(VideoMemory& screen, EndChain& end, HostInput& input, WindowOptions options);
  ~WindowSession() override;
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // SDL's video. Throws std::runtime_error with SDL's reason when there is
  // no display to open a window on.
  void OpenVideo();
  // The window, its first frame, and the lock states SDL knows into
  // `keyboard`'s flags byte, which the lock keys switch from then on.
  void Start(Keyboard& keyboard);
  // Closes the window, after holding the last screen where the options say so.
  void Restore();

  Microseconds Now() override;
  // Draws a frame when video memory changed, a blink phase flipped or the
  // window needs it.
  void Present() override;
  // Ends the program when a signal or the closed window asked for it.
  void CheckForEnd() override;
  std::optional<Microseconds> NextBlinkFlip() override;
  void Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) override;

  // Takes the events that are waiting; never sleeps.
  void Pump();

  // For tests and the benchmark.
  SDL_Window* Window() const { return window_; }
  std::uint64_t FramesShown() const { return framesShown_; }
  // Told right after each frame has gone to the window system.
  void SetFrameListener(std::function<void()> listener) { frameListener_ = std::move(listener); }

 private:
  void Handle(const SDL_Event& event);
  void HoldLastScreen();
  void Relayout();
  void Show(const vga::PixelRect& rect);
  void PostWakeEvent();
  vga::Microseconds Elapsed() const;

  VideoMemory& screen_;
  EndChain& end_;
  HostInput& input_;
  WindowOptions options_;
  Keyboard* keyboard_ = nullptr;
  std::thread::id mainThread_;
  bool videoOpen_ = false;
  bool restored_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's, until the next resize
  std::atomic<std::uint32_t> wakeEventType_{0};
  std::atomic<bool> wakePending_{false};
  std::atomic<int> endSignal_{0};
  bool endedFromOutside_ = false;
  std::unique_ptr<WindowSignals> signals_;
  WindowKeys keys_;

  std::unique_ptr<vga::TextModeRaster> raster_;
  std::uint32_t rasterFormat_ = 0;
  WindowLayout layout_;
  std::chrono::steady_clock::time_point started_{};
  bool surfaceStale_ = true;
  bool repaint_ = true;
  bool presentedOnce_ = false;
  std::uint64_t presentedRevision_ = 0;
  vga::BlinkPhases presentedPhases_{};
  std::uint64_t framesShown_ = 0;
  std::function<void()> frameListener_;
  std::vector<std::uint32_t> rowBuffer_;
};

}  // namespace astrion::window
