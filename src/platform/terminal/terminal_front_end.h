// The real program's screen, keyboard and clock over a POSIX terminal.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/end_chain.h"
#include "platform/keyboard.h"
#include "platform/video_memory.h"

namespace astrion {

class HostInput;
class HostWaits;
class HostKeyboard;
class HostClock;
class TerminalSession;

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
  // Waits up to `timeout` for the player to release ESC; true when ESC came.
  // Ends the program meanwhile when a signal asks for it.
  bool WaitForEscape(Microseconds timeout);
  // Idempotent: the terminal's modes back, kitty flags popped, colours
  // reset and a line break: after the cursor for an end the program chose,
  // below the last row written after a signal or an error.
  void Restore(bool belowLastRow = false);

 private:
  std::unique_ptr<HostInput> input_;
  std::unique_ptr<TerminalSession> session_;
  std::unique_ptr<HostWaits> waits_;
  std::unique_ptr<HostKeyboard> keyboard_;
  std::unique_ptr<HostClock> clock_;
};

}  // namespace astrion
