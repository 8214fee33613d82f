/*
 * Builds the window's input, session, waits, keyboard and clock, and passes the program's calls on
 * to them. Each part holds references to ones made before it, so the members' order in the class
 * matters: they are built in that order and destroyed in reverse.
 */
#include "platform/window/window_front_end.h"

#include "platform/host/host_clock.h"
#include "platform/host/host_input.h"
#include "platform/host/host_keyboard.h"
#include "platform/host/host_waits.h"

namespace astrion::window {

WindowFrontEnd::WindowFrontEnd(VideoMemory& screen, EndChain& end, WindowOptions options)
    : input_(std::make_unique<HostInput>()),
      session_(std::make_unique<WindowSession>(screen, end, *input_, options)),
      waits_(std::make_unique<HostWaits>(*session_, *input_)),
      keyboard_(std::make_unique<HostKeyboard>(*waits_)),
      clock_(std::make_unique<HostClock>(*waits_)) {}

// The session ignores a second Restore, so an earlier explicit call does no harm.
WindowFrontEnd::~WindowFrontEnd() { Restore(); }

void WindowFrontEnd::OpenVideo() { session_->OpenVideo(); }
// The session needs the keyboard to set the lock bits of its flags byte.
void WindowFrontEnd::Start() { session_->Start(*keyboard_); }
Keyboard& WindowFrontEnd::GetKeyboard() { return *keyboard_; }
Clock& WindowFrontEnd::GetClock() { return *clock_; }
void WindowFrontEnd::CheckForEnd() { session_->CheckForEnd(); }

bool WindowFrontEnd::WaitForEscape(Microseconds timeout) { return waits_->WaitForEscape(waits_->Now() + timeout); }
void WindowFrontEnd::Restore(bool) { session_->Restore(); }

}  // namespace astrion::window
