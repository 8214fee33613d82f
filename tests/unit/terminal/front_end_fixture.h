// The terminal front end (its session with the host around it) on a fake
// terminal, as the front end's tests use it: the test fills the screen, then
// Start() builds the session and the host and starts the session.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "fake_terminal.h"
#include "platform/end_chain.h"
#include "platform/host/host.h"
#include "platform/terminal/terminal_session.h"
#include "platform/video_memory.h"

namespace astrion::testing {

class FrontEndOnFakeTerminal {
 public:
  explicit FrontEndOnFakeTerminal(FakeTerminal::Kind kind) : terminal(kind) {}
  // As FakeTerminal's: the answer, the size, whether it grants a resize and
  // whether it reads at once.
  explicit FrontEndOnFakeTerminal(std::string answer, int columns = 80, int rows = 25, bool grantsResize = false,
                                  bool readNow = true)
      : terminal(std::move(answer), columns, rows, grantsResize, readNow) {}

  TerminalSession& Start() {
    session_.emplace(screen, end, terminal.Slave(), terminal.Slave());
    host_.emplace(*session_);
    session_->Start();
    return *session_;
  }
  // The front end gone: the session's destructor hands the terminal back.
  void Stop() {
    host_.reset();
    session_.reset();
  }
  Keyboard& Keys() { return host_->GetKeyboard(); }
  Clock& Time() { return host_->GetClock(); }

  FakeTerminal terminal;
  VideoMemory screen;
  EndChain end;

 private:
  // Last: gone before what they use, the host before its session.
  std::optional<TerminalSession> session_;
  std::optional<Host> host_;
};

}  // namespace astrion::testing
