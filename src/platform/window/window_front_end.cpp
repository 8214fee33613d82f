#include "platform/window/window_front_end.h"

#include "platform/window/window_clock.h"
#include "platform/window/window_keyboard.h"

namespace astrion::window {

WindowFrontEnd::WindowFrontEnd(VideoMemory& screen, EndChain& end, WindowOptions options)
    : session_(std::make_unique<WindowSession>(screen, end, options)),
      keyboard_(std::make_unique<WindowKeyboard>(*session_)),
      clock_(std::make_unique<WindowClock>(*session_)) {}

WindowFrontEnd::~WindowFrontEnd() { Restore(); }

void WindowFrontEnd::OpenVideo() { session_->OpenVideo(); }
void WindowFrontEnd::Start() { session_->Start(); }
Keyboard& WindowFrontEnd::GetKeyboard() { return *keyboard_; }
Clock& WindowFrontEnd::GetClock() { return *clock_; }
void WindowFrontEnd::Restore() { session_->Restore(); }

}  // namespace astrion::window
