// The real program in its window on a private X server: keys are real X key
// events (xdotool, into the focused window), the screen is read back from the
// window's pixels.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen_reader.h"
#include "x_display.h"

namespace astrion::process {
class ChildProcess;
}

namespace astrion::xtest {

using namespace std::chrono_literals;

class WindowProgram {
 public:
  // Starts the binary in a fresh folder, with the starting hall of fame
  // unless told otherwise; stdin and stdout are not a terminal.
  WindowProgram(XDisplay& x, std::vector<std::string> arguments = {"--window", "--mute"},
                bool installHallOfFame = true);
  ~WindowProgram();
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  // Waits for the window and gives it the keyboard.
  bool WaitForWindow(Millis timeout = 10s);
  unsigned long Window() const { return window_; }

  // X key names (keysyms) as xdotool takes them: "F4", "Control_L", "Right".
  void Tap(const std::string& key);
  void Press(const std::string& key);
  void Release(const std::string& key);
  void Type(const std::string& utf8);

  // Reads the window until `done` holds on what it shows, or the time is up.
  bool WaitFor(const std::function<bool(const ShownScreen&)>& done, Millis timeout = 10s);
  bool WaitForText(int row, int column, const std::string& utf8, Millis timeout = 10s);
  const ShownScreen& Shown() const { return *shown_; }
  std::string Dump() const { return shown_ ? shown_->Dump() : "(nothing read yet)"; }

  std::optional<int> WaitForExit(Millis timeout = 10s);
  pid_t Pid() const { return pid_; }
  const std::filesystem::path& Folder() const { return folder_; }
  std::string ErrorOutput() const;

 private:
  XDisplay& x_;
  std::filesystem::path folder_;
  std::unique_ptr<process::ChildProcess> child_;
  pid_t pid_ = -1;
  unsigned long window_ = 0;
  std::unique_ptr<ShownScreen> shown_;
};

}  // namespace astrion::xtest
