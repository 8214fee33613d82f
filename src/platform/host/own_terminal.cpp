#include "platform/host/own_terminal.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace astrion {

namespace {

// /dev/tty stands for whichever terminal controls the process.
constexpr unsigned kTtyMajor = 5;
constexpr unsigned kTtyMinor = 0;

// The device number of the controlling terminal (field 7 of /proc/self/stat,
// after the command name in parentheses); 0 when there is none.
dev_t ControllingTerminal() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  long long parent = 0, group = 0, session = 0, tty = 0;
  if (!(fields >> state >> parent >> group >> session >> tty)) return 0;
  return static_cast<dev_t>(tty);
}

}  // namespace

bool IsOwnTerminal(const std::string& path) {
  struct stat device {};
  if (::stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return false;
  if (device.st_rdev == makedev(kTtyMajor, kTtyMinor)) return true;
  const dev_t controlling = ControllingTerminal();
  if (controlling != 0 && device.st_rdev == controlling) return true;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat standard {};
    if (::fstat(fd, &standard) == 0 && S_ISCHR(standard.st_mode) && standard.st_rdev == device.st_rdev) {
      return true;
    }
  }
  return false;
}

}  // namespace astrion
