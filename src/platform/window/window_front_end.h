// The real program's screen, keyboard and clock in an SDL window: the PC's
// 80 x 25 text screen as the VGA shows it, and its keyboard.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/end_chain.h"
#include "platform/keyboard.h"
#include "platform/video_memory.h"
#include "platform/window/window_session.h"

namespace astrion {
class HostInput;
class HostWaits;
class HostKeyboard;
class HostClock;
}  // namespace astrion

namespace astrion::window {

class WindowFrontEnd {
 public:
  WindowFrontEnd(VideoMemory& screen, EndChain& end, WindowOptions options = {});
  ~WindowFrontEnd();  // restores
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  // SDL's video, before any other thread of the program touches SDL; throws
  // std::runtime_error when there is no display.
  void OpenVideo();
  // The window and its first frame.
  void Start();
  Keyboard& GetKeyboard();
  Clock& GetClock();
  // Ends the program when a signal or the window's close asked for it: for
  // work that neither waits for keys nor for time (reading a file).
  void CheckForEnd();
  // Waits up to `timeout` for the player to release ESC; true when ESC came.
  // Ends the program meanwhile when a signal asks for it.
  bool WaitForEscape(Microseconds timeout);
  // Idempotent: the window closed. The window goes whatever the end, so
  // `belowLastRow` (where a terminal puts its prompt) means nothing here.
  void Restore(bool belowLastRow = false);

  WindowSession& Session() { return *session_; }

 private:
  std::unique_ptr<HostInput> input_;
  std::unique_ptr<WindowSession> session_;
  std::unique_ptr<HostWaits> waits_;
  std::unique_ptr<HostKeyboard> keyboard_;
  std::unique_ptr<HostClock> clock_;
};

}  // namespace astrion::window
