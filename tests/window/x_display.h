// A private X server (Xvfb) for the window's tests, what its screen shows,
// and real key presses through the XTEST extension (xdotool).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace astrion::xtest {

using Millis = std::chrono::milliseconds;

// An X window as the server holds it: 0xRRGGBB pixels, row by row.
struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

class XDisplay {
 public:
  // Starts Xvfb with one 1920 x 1080 screen on a free display number and
  // makes it this process's DISPLAY, for SDL and for the children.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  const std::string& Name() const { return name_; }

  // The top-level window with this title, once it is mapped.
  std::optional<unsigned long> FindWindow(const std::string& title, Millis timeout = Millis{5000});
  WindowImage Grab(unsigned long window);
  // Only the rectangle at `x`, `y` of the window.
  WindowImage Grab(unsigned long window, int x, int y, int width, int height);
  // The window's size as the server has it.
  std::pair<int, int> SizeOf(unsigned long window);
  // Gives the keyboard to `window`, as a click on it would.
  void Focus(unsigned long window);
  // Another application's window, mapped, to give the keyboard to.
  unsigned long OtherWindow();
  // What a window manager sends when its close button is pressed.
  void AskToClose(unsigned long window);
  // The keyboard's lock lights (bit 0 Caps Lock, bit 1 Num Lock).
  unsigned LockLights();

 private:
  pid_t server_ = -1;
  std::string name_;
  void* display_ = nullptr;  // Display*
};

// Runs xdotool with `arguments` and waits for it: true when it succeeded.
bool Xdotool(const std::vector<std::string>& arguments);
// Starts xdotool and returns at once; see Finished.
pid_t StartXdotool(const std::vector<std::string>& arguments);
// Whether a started xdotool has ended (reaped).
bool Finished(pid_t child);

}  // namespace astrion::xtest
