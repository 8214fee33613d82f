/*
 * Builds the terminal's parts and forwards each call to one of them. Keyboard and clock both work
 * through the same waits object, which sits on the session and its input.
 */
#include "platform/terminal/terminal_front_end.h"

#include "platform/host/host_clock.h"
#include "platform/host/host_input.h"
#include "platform/host/host_keyboard.h"
#include "platform/host/host_waits.h"
#include "platform/terminal/terminal_session.h"

namespace astrion {

// Each part refers to ones built before it, so the order of the members in the class matters.
TerminalFrontEnd::TerminalFrontEnd(VideoMemory& screen, EndChain& end, int inputFd, int outputFd)
    : input_(std::make_unique<HostInput>()),
      session_(std::make_unique<TerminalSession>(screen, end, *input_, inputFd, outputFd)),
      waits_(std::make_unique<HostWaits>(*session_, *input_)),
      keyboard_(std::make_unique<HostKeyboard>(*waits_)),
      clock_(std::make_unique<HostClock>(*waits_)) {}

// The members still exist here; after an earlier Restore the session returns at once.
TerminalFrontEnd::~TerminalFrontEnd() { Restore(); }

void TerminalFrontEnd::Start() { session_->Start(); }
Keyboard& TerminalFrontEnd::GetKeyboard() { return *keyboard_; }
Clock& TerminalFrontEnd::GetClock() { return *clock_; }
void TerminalFrontEnd::Restore(bool belowLastRow) {
  session_->Restore(belowLastRow ? Renderer::End::kBelowLastRow : Renderer::End::kAfterCursor);
}
void TerminalFrontEnd::CheckForEnd() { session_->CheckForEnd(); }

// The wait takes a point in time, so the timeout is added to the same clock's Now().
bool TerminalFrontEnd::WaitForEscape(Microseconds timeout) { return waits_->WaitForEscape(waits_->Now() + timeout); }

}  // namespace astrion
