// The window while the program owns it: SDL's video, the events that become
// the keyboard's bytes, and the presentation of video memory as the VGA shows
// it. Everything here runs on the main flow, as SDL's video wants, except
// Wake and the signals, which only post an event that ends the main flow's
// wait. The keyboard and the clock of the front end wait here.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/end_chain.h"
#include "platform/terminal/input_queues.h"
#include "platform/vga/text_mode_raster.h"
#include "platform/video_memory.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_layout.h"
#include "platform/window/window_signals.h"

namespace astrion::window {

struct WindowOptions {
  bool aspect = false;  // cells shown 9 x 20, about the VGA monitor's 4 : 3
  int scale = 0;        // the starting scale; 0: the largest that fits the desktop
};

inline constexpr const char* kWindowTitle = "Astrion Vuvav 3O";

class WindowSession {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  WindowSession(VideoMemory& screen, EndChain& end, WindowOptions options);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // SDL's video. Throws std::runtime_error with SDL's reason when there is
  // no display to open a window on.
  void OpenVideo();
  // The window and its first frame.
  void Start();
  void Restore();

  // Draws a frame when video memory changed, a blink phase flipped or the
  // window needs it.
  void Present();
  // Takes the events that are waiting; never sleeps.
  void Pump();
  // Ends the program when a signal or the closed window asked for it.
  void CheckForEnd();

  // Presents, then waits until `ready(queues)` holds, or until `deadline`.
  bool WaitForInput(const std::function<bool(InputQueues&)>& ready, std::optional<TimePoint> deadline);
  // Presents, then waits until `ready()` holds after a Wake(), or until `deadline`.
  bool WaitForWake(const std::function<bool()>& ready, std::optional<TimePoint> deadline);
  // From any thread.
  void Wake();
  template <typename Action>
  auto WithQueues(Action action) {
    return action(queues_);
  }
  WindowKeys& Keys() { return keys_; }

  // For tests and the benchmark: the window, and the frames shown so far.
  SDL_Window* Window() const { return window_; }
  std::uint64_t FramesShown() const { return framesShown_; }

 private:
  void Handle(const SDL_Event& event);
  void WaitForEvent(std::optional<TimePoint> until);
  std::optional<TimePoint> NextBlinkChange() const;
  void Relayout();
  void Show(const vga::PixelRect& rect);
  void PostWakeEvent();

  VideoMemory& screen_;
  EndChain& end_;
  WindowOptions options_;
  bool videoOpen_ = false;
  bool restored_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's, until the next resize
  std::uint32_t wakeEventType_ = 0;
  std::atomic<bool> wakePending_{false};
  std::atomic<std::uint64_t> wakeCount_{0};
  std::atomic<int> endSignal_{0};
  std::unique_ptr<WindowSignals> signals_;

  InputQueues queues_;
  WindowKeys keys_;

  std::unique_ptr<vga::TextModeRaster> raster_;
  std::uint32_t rasterFormat_ = 0;
  WindowLayout layout_;
  TimePoint started_{};
  bool surfaceStale_ = true;
  bool repaint_ = true;
  bool presentedOnce_ = false;
  std::uint64_t presentedRevision_ = 0;
  vga::BlinkPhases presentedPhases_{};
  std::uint64_t framesShown_ = 0;
  std::vector<std::uint32_t> rowBuffer_;
};

}  // namespace astrion::window
