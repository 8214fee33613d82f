// The real program's screen, keyboard and clock over a POSIX terminal.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/end_chain.h"
#include "platform/keyboard.h"
#include "platform/video_memory.h"

namespace astrion {

class TerminalSession;
class TerminalKeyboard;
class TerminalClock;

class TerminalFrontEnd {
 public:
  TerminalFrontEnd(VideoMemory& screen, EndChain& end, int inputFd = 0, int outputFd = 1);
  ~TerminalFrontEnd();  // restores
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  // Raw mode, signal handlers, the kitty question (answered within 200 ms, or
  // legacy keys), the first frame.
  void Start();
  Keyboard& GetKeyboard();
  Clock& GetClock();
  // Ends the program when a signal asked for it: for work that neither waits
  // for keys nor for time (reading a file).
  void CheckForEnd();
  // Idempotent: the terminal's modes back, kitty flags popped, the cursor
  // shown after the last text.
  void Restore();

 private:
  std::unique_ptr<TerminalSession> session_;
  std::unique_ptr<TerminalKeyboard> keyboard_;
  std::unique_ptr<TerminalClock> clock_;
};

}  // namespace astrion
