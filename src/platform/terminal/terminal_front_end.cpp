#include "platform/terminal/terminal_front_end.h"

#include "platform/terminal/terminal_clock.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_session.h"

namespace astrion {

TerminalFrontEnd::TerminalFrontEnd(VideoMemory& screen, EndChain& end, int inputFd, int outputFd)
    : session_(std::make_unique<TerminalSession>(screen, end, inputFd, outputFd)),
      keyboard_(std::make_unique<TerminalKeyboard>(*session_)),
      clock_(std::make_unique<TerminalClock>(*session_)) {}

TerminalFrontEnd::~TerminalFrontEnd() { Restore(); }

void TerminalFrontEnd::Start() { session_->Start(); }
Keyboard& TerminalFrontEnd::GetKeyboard() { return *keyboard_; }
Clock& TerminalFrontEnd::GetClock() { return *clock_; }
void TerminalFrontEnd::Restore() { session_->Restore(); }
void TerminalFrontEnd::CheckForEnd() { session_->CheckForEnd(); }

}  // namespace astrion
