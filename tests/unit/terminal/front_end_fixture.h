// The terminal front end on a fake terminal, as the front end's tests use it:
// the test fills the screen, then Start() builds the front end and starts it.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "fake_terminal.h"
#include "platform/end_chain.h"
#include "platform/terminal/terminal_front_end.h"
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

  TerminalFrontEnd& Start() {
    frontEnd_.emplace(screen, end, terminal.Slave(), terminal.Slave());
    frontEnd_->Start();
    return *frontEnd_;
  }
  // The front end gone: its destructor hands the terminal back.
  void Stop() { frontEnd_.reset(); }
  TerminalFrontEnd& FrontEnd() { return *frontEnd_; }
  Keyboard& Keys() { return frontEnd_->GetKeyboard(); }
  Clock& Time() { return frontEnd_->GetClock(); }

  FakeTerminal terminal;
  VideoMemory screen;
  EndChain end;

 private:
  std::optional<TerminalFrontEnd> frontEnd_;  // last: gone before what it uses
};

}  // namespace astrion::testing
