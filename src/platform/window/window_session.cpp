#include "platform/window/window_session.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/vga/vga_palette.h"

namespace astrion::window {

namespace {

// Room left on the desktop for the window's title bar and the panels.
constexpr int kDesktopMarginHeight = 64;
// The longest single wait in SDL. Nothing is due sooner, but should SDL's
// wait miss an event (see Pump), the event is taken at the latest then.
constexpr Microseconds kLongestWait = std::chrono::milliseconds(500);

// The largest scale whose window fits the desktop's usable area.
int DesktopScale(bool aspect) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return FittingScale(usable.w, usable.h - kDesktopMarginHeight, aspect);
}

}  // namespace

WindowSession::WindowSession(VideoMemory& screen, EndChain& end, WindowOptions options)
    : screen_(screen), end_(end), input_(Input()), options_(options), started_(std::chrono::steady_clock::now()) {}

WindowSession::~WindowSession() { Restore(); }

void WindowSession::OpenVideo() {
  if (videoOpen_) return;
  // The signals are the program's own, handled as in the terminal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("no window: ") + SDL_GetError());
  videoOpen_ = true;
  // With no display at all SDL falls back to drivers that show nothing; only
  // someone who names one (SDL_VIDEODRIVER) wants those.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    Restore();
    throw std::runtime_error("no window: no display to show it on");
  }
  // On X the window's own shared-memory picture is much cheaper to update
  // in parts than a picture passed through OpenGL.
  if (driver == "x11") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  wakeEventType_ = SDL_RegisterEvents(1);
  mainThread_ = std::this_thread::get_id();
  // Input from other threads (a serial byte, a signal) wakes the main flow
  // from SDL's wait; its own deliveries need no such event.
  input_.SetListener([this] {
    if (std::this_thread::get_id() != mainThread_) PostWakeEvent();
  });
}

void WindowSession::Start(Keyboard& keyboard) {
  OpenVideo();
  if (window_ != nullptr) return;
  keyboard_ = &keyboard;
  const int scale = options_.scale > 0 ? options_.scale : DesktopScale(options_.aspect);
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             PictureWidth() * scale, PictureHeight(options_.aspect) * scale, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) throw std::runtime_error(std::string("no window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, PictureWidth(), PictureHeight(options_.aspect));
  signals_ = std::make_unique<WindowSignals>([this](int signal) {
    int none = 0;
    endSignal_.compare_exchange_strong(none, signal);
    input_.Wake();
  });
  started_ = std::chrono::steady_clock::now();
  Pump();
  keyboard.WriteFlags(static_cast<std::uint8_t>((keyboard.ReadFlags() & 0x0F) | LockBitsOf(SDL_GetModState())));
  Present();
}

void WindowSession::Restore() {
  if (restored_ || !videoOpen_) return;
  if (options_.holdLastScreen && !endedFromOutside_) HoldLastScreen();
  restored_ = true;
  signals_.reset();
  // Serial receivers may still count events; they no longer post any.
  wakeEventType_ = 0;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  surface_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last one out (the speaker may still play) leaves SDL altogether,
  // which also lets go of its desktop-bus connection.
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) SDL_Quit();
}

void WindowSession::CheckForEnd() {
  const int signal = endSignal_.exchange(0);
  if (signal == 0) return;
  endedFromOutside_ = true;
  end_.EndProgram(128 + signal);
}

void WindowSession::HoldLastScreen() {
  if (window_ == nullptr) return;
  // Keys typed before the end do not end the hold.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  for (;;) {
    Present();
    if (endSignal_.load() != 0) return;
    int timeoutMs = -1;
    if (const auto flip = NextBlinkFlip()) timeoutMs = static_cast<int>((*flip - Now()).count() / 1000 + 1);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs) == 0) continue;
    switch (event.type) {
      case SDL_QUIT: return;
      case SDL_KEYDOWN: return;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        Handle(event);
        break;
      default: break;
    }
  }
}

// SDL_PollEvent stops at a marker that SDL 2.26 puts in its queue when it
// pumps the window system, and with such a marker still in the queue SDL's
// polls and waits do not pump: a poll after a wait may report nothing while
// the window system holds more (the close among them). So the window system
// is pumped here outright, and the queue emptied without the marker's rule.
void WindowSession::Pump() {
  if (window_ == nullptr) return;
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(event);
}

void WindowSession::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Closing the window is the hang-up of the window.
      endSignal_ = SIGHUP;
      input_.Wake();
      return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          endSignal_ = SIGHUP;
          input_.Wake();
          return;
        case SDL_WINDOWEVENT_SIZE_CHANGED: surfaceStale_ = true; return;
        case SDL_WINDOWEVENT_EXPOSED: repaint_ = true; return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          input_.Deliver([&](InputQueues& queues) { keys_.FocusLost(queues); });
          return;
        default: return;
      }
    case SDL_KEYUP:
      // At a focus loss SDL lets the held keys go up before it reports the
      // loss, when the window has lost the keyboard already: they went up
      // for another window (a window manager's Alt+Tab), not for the game.
      if (SDL_GetKeyboardFocus() != window_) {
        input_.Deliver([&](InputQueues& queues) { keys_.FocusLost(queues); });
        return;
      }
      [[fallthrough]];
    case SDL_KEYDOWN: {
      WindowKeys::Effect effect;
      input_.Deliver([&](InputQueues& queues) {
        effect = keys_.KeyEvent(event.key.keysym.scancode, event.type == SDL_KEYDOWN, event.key.repeat != 0,
                                Now(), queues);
      });
      if (effect.lockToggled != 0 && keyboard_ != nullptr) {
        keyboard_->WriteFlags(static_cast<std::uint8_t>(keyboard_->ReadFlags() ^ effect.lockToggled));
      }
      if (effect.toggleFullscreen) {
        const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      return;
    }
    case SDL_TEXTINPUT:
      input_.Deliver([&](InputQueues& queues) { keys_.TextEvent(event.text.text, queues); });
      return;
    default:
      if (event.type == wakeEventType_.load()) wakePending_ = false;
      return;
  }
}

void WindowSession::PostWakeEvent() {
  const std::uint32_t type = wakeEventType_.load();
  if (type == 0 || type == static_cast<std::uint32_t>(-1) || wakePending_.exchange(true)) return;
  SDL_Event event{};
  event.type = type;
  if (SDL_PushEvent(&event) <= 0) wakePending_ = false;
}

Microseconds WindowSession::Now() {
  return std::chrono::duration_cast<Microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

vga::Microseconds WindowSession::Elapsed() const {
  return std::chrono::duration_cast<vga::Microseconds>(std::chrono::steady_clock::now() - started_);
}

std::optional<Microseconds> WindowSession::NextBlinkFlip() {
  if (window_ == nullptr) return std::nullopt;
  const vga::Microseconds elapsed = Elapsed();
  const auto change =
      vga::NextPictureChange(elapsed, {vga::CursorOnScreen(screen_), vga::AnyCellBlinks(screen_)});
  if (!change) return std::nullopt;
  return Now() + (*change - elapsed);
}

void WindowSession::Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) {
  if (window_ == nullptr) return;
  // What the window system holds already is taken before any sleep.
  Pump();
  if (input_.Events() != seen) return;
  const Microseconds left = deadline ? std::min(*deadline - Now(), kLongestWait) : kLongestWait;
  // Rounded up: waking early would only sleep again.
  const int timeoutMs = left.count() <= 0 ? 0 : static_cast<int>((left.count() + 999) / 1000);
  if (timeoutMs == 0) return;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) Handle(event);
  Pump();
}

void WindowSession::Relayout() {
  surface_ = SDL_GetWindowSurface(window_);
  surfaceStale_ = false;
  repaint_ = true;
  if (surface_ == nullptr) return;
  layout_ = LayoutFor(surface_->w, surface_->h, options_.aspect);
  // The raster's pixels are in the surface's own format where it has four
  // bytes a pixel, so that showing them is a copy.
  const SDL_PixelFormat* format = surface_->format;
  const std::uint32_t rasterFormat =
      format->BytesPerPixel == 4 ? format->format : static_cast<std::uint32_t>(SDL_PIXELFORMAT_ARGB8888);
  if (raster_ == nullptr || rasterFormat != rasterFormat_) {
    SDL_PixelFormat* mapping = SDL_AllocFormat(rasterFormat);
    vga::TextModeRaster::Palette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
      const vga::Rgb rgb = vga::kPalette[i];
      palette[i] = SDL_MapRGB(mapping, rgb.red, rgb.green, rgb.blue);
    }
    SDL_FreeFormat(mapping);
    raster_ = std::make_unique<vga::TextModeRaster>(palette);
    rasterFormat_ = rasterFormat;
  }
  raster_->Invalidate();
}

void WindowSession::Present() {
  if (window_ == nullptr) return;
  if (surfaceStale_) Relayout();
  if (surface_ == nullptr) return;
  const vga::BlinkPhases phases = vga::PhasesAt(Elapsed());
  const std::uint64_t revision = screen_.Revision();
  if (!repaint_ && presentedOnce_ && revision == presentedRevision_ && phases == presentedPhases_) return;
  presentedOnce_ = true;
  presentedRevision_ = revision;
  presentedPhases_ = phases;
  const vga::PixelRect changed = raster_->Update(screen_, phases);
  if (repaint_) {
    repaint_ = false;
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    Show(vga::PixelRect{0, 0, vga::kScreenWidth, vga::kScreenHeight});
    SDL_UpdateWindowSurface(window_);
    ++framesShown_;
    if (frameListener_) frameListener_();
    return;
  }
  if (changed.Empty()) return;
  Show(changed);
  // The rows of the changed cells, as they stand in the window.
  const int pictureTop = changed.y / vga::kCellHeight * (PictureHeight(options_.aspect) / VideoMemory::kRows);
  const int pictureRows = changed.height / vga::kCellHeight * (PictureHeight(options_.aspect) / VideoMemory::kRows);
  SDL_Rect area{layout_.x + changed.x * layout_.scale, layout_.y + pictureTop * layout_.scale,
                changed.width * layout_.scale, pictureRows * layout_.scale};
  SDL_UpdateWindowSurfaceRects(window_, &area, 1);
  ++framesShown_;
  if (frameListener_) frameListener_();
}

// Copies the raster's `rect` (whole cells) into the window's surface at the
// layout's scale.
void WindowSession::Show(const vga::PixelRect& rect) {
  const bool aspect = options_.aspect;
  const int cellRows = PictureHeight(aspect) / VideoMemory::kRows;
  const int firstRow = rect.y / vga::kCellHeight * cellRows;
  const int lastRow = (rect.y + rect.height) / vga::kCellHeight * cellRows;
  const int scale = layout_.scale;
  const int width = rect.width * scale;
  // Clip to the surface: a window smaller than the picture shows its top-left.
  const int visibleWidth = std::min(width, surface_->w - layout_.x - rect.x * scale);
  if (visibleWidth <= 0) return;
  const bool direct = surface_->format->BytesPerPixel == 4;
  rowBuffer_.resize(static_cast<std::size_t>(width));

  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  const std::vector<std::uint32_t>& pixels = raster_->Pixels();
  for (int row = firstRow; row < lastRow; ++row) {
    const std::uint32_t* source =
        &pixels[static_cast<std::size_t>(RasterRowOf(row, aspect) * vga::kScreenWidth + rect.x)];
    for (int x = 0; x < rect.width; ++x) {
      std::fill_n(&rowBuffer_[static_cast<std::size_t>(x * scale)], scale, source[x]);
    }
    for (int copy = 0; copy < scale; ++copy) {
      const int y = layout_.y + row * scale + copy;
      if (y >= surface_->h) break;
      auto* target = static_cast<std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch +
                     static_cast<std::ptrdiff_t>(layout_.x + rect.x * scale) * surface_->format->BytesPerPixel;
      if (direct) {
        std::memcpy(target, rowBuffer_.data(), static_cast<std::size_t>(visibleWidth) * sizeof(std::uint32_t));
      } else {
        SDL_ConvertPixels(visibleWidth, 1, rasterFormat_, rowBuffer_.data(), width * 4, surface_->format->format,
                          target, surface_->pitch);
      }
    }
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
}

}  // namespace astrion::window
