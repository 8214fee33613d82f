/*
 * Runs a private Xvfb as a child process and talks to it over one Xlib connection, which the
 * window searches, pixel grabs, focus changes and close requests share. The constructor has to
 * finish first: it forks the server, reads the display number from a pipe, exports DISPLAY and
 * connects. Key presses take another road, through xdotool processes that inherit DISPLAY and have
 * their own connection, so requests that must take effect before a key press are synchronised with
 * the server.
 */
#include "x_display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace astrion::xtest {

namespace {

Display* Dpy(void* display) { return static_cast<Display*>(display); }

// Looks the program up on PATH and returns its pid, or -1 when it cannot be started. `arguments`
// must hold at least the program's name; argv only borrows its strings. The caller has to reap the
// child.
pid_t Spawn(const std::vector<std::string>& arguments, const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return child;
}

std::optional<std::string> TitleOf(Display* display, Window window) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return std::nullopt;
  std::string title(name);
  XFree(name);
  return title;
}

}  // namespace

// A failed request (a window gone meanwhile) fails the test's check, not the
// whole test program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

XDisplay::XDisplay() {
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe");
  // The pipe has no close-on-exec flag, so the write end keeps its number across execlp and can be
  // passed as text.
  const std::string readyFd = std::to_string(ready[1]);
  server_ = ::fork();
  if (server_ == 0) {
    // The server ends with the test, however the test ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(ready[0]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", readyFd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  if (server_ < 0) throw std::runtime_error("Xvfb cannot be started");
  // Xvfb writes its display number once it takes connections.
  std::string number;
  char byte = 0;
  // Each byte may take up to 10 seconds. If the server dies early, the read returns 0 and the loop
  // ends, which works only because the parent has closed its own write end. "99\n" gives the name
  // ":99".
  pollfd watched{ready[0], POLLIN, 0};
  while (::poll(&watched, 1, 10'000) > 0 && ::read(ready[0], &byte, 1) == 1 && byte != '\n') number += byte;
  ::close(ready[0]);
  if (number.empty()) throw std::runtime_error("Xvfb gave no display number");
  name_ = ":" + number;
  ::setenv("DISPLAY", name_.c_str(), 1);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to " + name_);
  XSetErrorHandler(&IgnoreXError);
}

// The connection closes while the server still runs, since Xlib ends the process when it loses a
// connection in use. The pid check matters because kill with -1 would signal every process it may.
XDisplay::~XDisplay() {
  if (display_ != nullptr) XCloseDisplay(Dpy(display_));
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
  }
}

// Polls the root's direct children every 2 ms, at least once even with a zero timeout. The title
// must match exactly; among duplicates the lowest in the stacking order wins.
std::optional<unsigned long> XDisplay::FindWindow(const std::string& title, Millis timeout) {
  Display* display = Dpy(display_);
  const auto giveUp = std::chrono::steady_clock::now() + timeout;
  do {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
      std::optional<unsigned long> found;
      for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (TitleOf(display, children[i]) == title && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
      }
      if (children != nullptr) XFree(children);
      if (found) return found;
    }
    std::this_thread::sleep_for(Millis{2});
  } while (std::chrono::steady_clock::now() < giveUp);
  return std::nullopt;
}

std::pair<int, int> XDisplay::SizeOf(unsigned long window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(Dpy(display_), window, &attributes);
  return {attributes.width, attributes.height};
}

WindowImage XDisplay::Grab(unsigned long window) {
  const auto [width, height] = SizeOf(window);
  return Grab(window, 0, 0, width, height);
}

// The rectangle must lie inside a viewable window. Otherwise the request fails, IgnoreXError
// swallows the error and the image comes back empty, with size 0 x 0.
WindowImage XDisplay::Grab(unsigned long window, int left, int top, int width, int height) {
  Display* display = Dpy(display_);
  WindowImage image;
  XImage* shot = XGetImage(display, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                           AllPlanes, ZPixmap);
  if (shot == nullptr) return image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Same row-by-row index as WindowImage::At: in an image 100 wide, x 3 and y 2 give 203. The
      // mask clears what lies above the 24 colour bits.
      image.pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFFu;
    }
  }
  XDestroyImage(shot);
  return image;
}

void XDisplay::Focus(unsigned long window) {
  XSetInputFocus(Dpy(display_), window, RevertToParent, CurrentTime);
  // Waits until the server has handled the request, so that a following xdotool types into this
  // window.
  XSync(Dpy(display_), False);
}

unsigned long XDisplay::OtherWindow() {
  Display* display = Dpy(display_);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

void XDisplay::AskToClose(unsigned long window) {
  Display* display = Dpy(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, which decides
  // whether to close.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

unsigned XDisplay::LockLights() {
  unsigned state = 0;
  XkbGetIndicatorState(Dpy(display_), XkbUseCoreKbd, &state);
  return state;
}

bool Xdotool(const std::vector<std::string>& arguments) {
  const pid_t child = StartXdotool(arguments);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t StartXdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return Spawn(command);
}

// Never blocks: waitpid gives 0 while the child runs. It reaps the child, so only one call returns
// true for it.
bool Finished(pid_t child) {
  int status = 0;
  return ::waitpid(child, &status, WNOHANG) == child;
}

}  // namespace astrion::xtest
