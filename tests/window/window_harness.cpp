#include "window_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/window/window_session.h"

namespace astrion::xtest {

WindowProgram::WindowProgram(XDisplay& x, std::vector<std::string> arguments, bool installHallOfFame) : x_(x) {
  std::string pattern = (std::filesystem::temp_directory_path() / "astrion-window-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  if (installHallOfFame) {
    std::filesystem::copy_file(std::filesystem::path(ASTRION_DATA_DIR) / "astrion.hit", folder_ / "astrion.hit");
  }
  const std::string errors = (folder_ / "stderr.txt").string();

  std::vector<std::string> argv{ASTRION_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::chdir(folder_.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    const int error = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(error, STDERR_FILENO);
    // Software throughout, as on a machine without a graphics card: the
    // window draws into its own surface, and should SDL pass that through a
    // renderer, it is SDL's software renderer.
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> raw;
    for (std::string& word : argv) raw.push_back(word.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

WindowProgram::~WindowProgram() {
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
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
  do {
    const WindowImage image = x_.Grab(window_);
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
  for (const char c : utf8) glyphs += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return WaitFor([&](const ShownScreen& s) { return s.Text(row, column, static_cast<int>(glyphs)) == utf8; }, timeout);
}

std::optional<int> WindowProgram::WaitForExit(Millis timeout) {
  if (status_) return status_;
  const auto giveUp = std::chrono::steady_clock::now() + timeout;
  do {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < giveUp);
  return std::nullopt;
}

std::string WindowProgram::ErrorOutput() const {
  std::ifstream file(folder_ / "stderr.txt");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace astrion::xtest
