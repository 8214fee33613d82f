/*
 * Runs the real binary as a child process in a temporary folder of its own and lets a test drive
 * it through X. The constructor starts the child with its stderr going to a file in that folder.
 * WaitForWindow must succeed before keys are sent or the screen is read, because it stores the
 * window id and moves the keyboard focus there. After that, WaitFor grabs and decodes the window
 * repeatedly, leaving its latest reading for Shown and Dump.
 */
#include "window_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/window/window_session.h"
#include "support/child_process.h"

namespace astrion::xtest {

WindowProgram::WindowProgram(XDisplay& x, std::vector<std::string> arguments, bool installHallOfFame) : x_(x) {
  // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds the
  // real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "astrion-window-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  if (installHallOfFame) {
    std::filesystem::copy_file(std::filesystem::path(ASTRION_DATA_DIR) / "astrion.hit", folder_ / "astrion.hit");
  }
  const std::string errors = (folder_ / "stderr.txt").string();

  const int error = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (error < 0) throw std::runtime_error("cannot open " + errors);
  using process::StandardDescriptor;
  process::LaunchOptions launch;
  launch.argv = {ASTRION_BINARY};
  launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
  launch.folder = folder_;
  launch.terminal = false;
  launch.input = StandardDescriptor::Null();
  launch.output = StandardDescriptor::Null();
  launch.error = StandardDescriptor::From(error);
  launch.killedWithParent = true;
  // Software throughout, as on a machine without a graphics card: the
  // window draws into its own surface, and should SDL pass that through a
  // renderer, it is SDL's software renderer.
  launch.Set("SDL_RENDER_DRIVER", "software").Set("SDL_AUDIODRIVER", "dummy");
  // This process's copy of the descriptor is closed on both paths, whether the launch succeeds or
  // throws.
  try {
    child_ = std::make_unique<process::ChildProcess>(launch);
  } catch (...) {
    ::close(error);
    throw;
  }
  ::close(error);
  pid_ = child_->Pid();
}

WindowProgram::~WindowProgram() {
  child_.reset();  // killed and reaped if still running
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool WindowProgram::WaitForWindow(Millis timeout) {
  const auto found = x_.FindWindow(window::kWindowTitle, timeout);
  if (!found) return false;
  window_ = *found;
  x_.Focus(window_);
  return true;
}

void WindowProgram::Tap(const std::string& key) { Xdotool({"key", key}); }
void WindowProgram::Press(const std::string& key) { Xdotool({"keydown", key}); }
void WindowProgram::Release(const std::string& key) { Xdotool({"keyup", key}); }
void WindowProgram::Type(const std::string& utf8) { Xdotool({"type", "--delay", "40", utf8}); }

bool WindowProgram::WaitFor(const std::function<bool(const ShownScreen&)>& done, Millis timeout) {
  const auto giveUp = std::chrono::steady_clock::now() + timeout;
  // The body runs before the time is checked, so even a zero timeout reads the window once.
  do {
    const WindowImage image = x_.Grab(window_);
    // An empty grab is skipped, and the last good picture stays in shown_.
    if (image.width > 0) {
      shown_ = std::make_unique<ShownScreen>(image);
      if (done(*shown_)) return true;
    }
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < giveUp);
  return false;
}

bool WindowProgram::WaitForText(int row, int column, const std::string& utf8, Millis timeout) {
  std::size_t glyphs = 0;
  // Counts characters, not bytes, by leaving out UTF-8 continuation bytes (10xxxxxx): "Jürgen" has
  // 7 bytes but gives 6 cells to compare.
  for (const char c : utf8) glyphs += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return WaitFor([&](const ShownScreen& s) { return s.Text(row, column, static_cast<int>(glyphs)) == utf8; }, timeout);
}

std::optional<int> WindowProgram::WaitForExit(Millis timeout) {
  const auto giveUp = std::chrono::steady_clock::now() + timeout;
  // Asked once before the loop, so a zero timeout just tells whether the program has ended.
  std::optional<int> status = child_->Reap();
  while (!status && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(10ms);
    status = child_->Reap();
  }
  return status;
}

std::string WindowProgram::ErrorOutput() const {
  std::ifstream file(folder_ / "stderr.txt");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace astrion::xtest
