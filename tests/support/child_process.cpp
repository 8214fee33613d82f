/*
 * Starts a program in a child process, on a pseudo-terminal if asked, and collects its exit
 * status. The constructor prepares arguments, environment and descriptors, forks, and leaves the
 * parent with the process id and the terminal's non-blocking master end. Reap polls and Wait
 * blocks; both keep the result in one stored status, so the process is collected once and later
 * calls repeat the answer. The destructor kills and collects a child that has no status yet.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace astrion::process {

namespace {

// The caller's environment with the options' changes, made before fork: the
// child of a process with threads may only make async-signal-safe calls.
std::vector<std::string> ChildEnvironment(const LaunchOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  for (const auto& [name, value] : options.environment) {
    const std::string prefix = name + "=";
    // The "=" in the prefix spares longer names: changing PATH leaves PATH_X alone. A name without
    // a value is just removed.
    std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
    if (value) entries.push_back(prefix + *value);
  }
  return entries;
}

// The pointers lead into `words`, which must stay alive and unchanged until execve; the closing
// null ends the list for it.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child: only async-signal-safe calls from here on.
[[noreturn]] void StartChild(const LaunchOptions& options, int slave, int devNull, char* const* argv,
                             char* const* envp) {
  if (options.killedWithParent) ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Only a session leader without a terminal can take one as its controlling terminal, hence
  // setsid first.
  if (slave >= 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
  }
  const std::array<StandardDescriptor, 3> wanted = {options.input, options.output, options.error};
  // The caller's descriptors first moved out of the way of 0..2, so that one
  // given for output is not replaced by the one set up for input.
  std::array<int, 3> sources{};
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    switch (wanted[i].kind) {
      case StandardDescriptor::Kind::kTerminal: sources[i] = slave >= 0 ? ::dup(slave) : -1; break;
      case StandardDescriptor::Kind::kNull: sources[i] = ::dup(devNull); break;
      case StandardDescriptor::Kind::kClosed: sources[i] = -1; break;
      case StandardDescriptor::Kind::kInherited: sources[i] = ::fcntl(wanted[i].descriptor, F_DUPFD, 3); break;
    }
  }
  // dup2 leaves close-on-exec off, so these three survive execve. A source of -1, closed on
  // purpose or failed to copy, leaves its number closed.
  for (int target = 0; target < 3; ++target) {
    const int source = sources[static_cast<std::size_t>(target)];
    if (source >= 0) {
      ::dup2(source, target);
      ::close(source);
    } else {
      ::close(target);
    }
  }
  // At 2 or below the number now belongs to a standard descriptor and must stay.
  if (slave > 2) ::close(slave);
  if (devNull > 2) ::close(devNull);
  if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) ::_exit(127);
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const LaunchOptions& options) {
  if (options.argv.empty()) throw std::invalid_argument("no program to start");
  std::vector<std::string> words = options.argv;
  std::vector<std::string> environment = ChildEnvironment(options);
  const std::vector<char*> argv = Pointers(words);
  const std::vector<char*> envp = Pointers(environment);

  int slave = -1;
  if (options.terminal) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  }
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_ = ::fork();
  if (pid_ == 0) StartChild(options, slave, devNull, argv.data(), envp.data());
  // The parent's copy would keep the terminal open after the child ends, and the master would
  // never see the hang-up.
  if (slave >= 0) ::close(slave);
  if (devNull >= 0) ::close(devNull);
  // A constructor that throws gets no destructor call, so the master is closed here.
  if (pid_ < 0) {
    if (master_ >= 0) ::close(master_);
    throw std::runtime_error("fork failed");
  }
  if (master_ >= 0) ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  // Once collected, the process id may belong to another process and must not be signalled.
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  if (master_ >= 0) ::close(master_);
}

void ChildProcess::Record(int status) {
  // Exit code 3 stays 3; death by SIGKILL (9) becomes 137, as in a shell.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> ChildProcess::Reap() {
  if (status_) return status_;
  int status = 0;
  // While the child runs, wait4 returns 0 and the status stays empty.
  if (::wait4(pid_, &status, WNOHANG, &usage_) == pid_) Record(status);
  return status_;
}

int ChildProcess::Wait() {
  if (status_) return *status_;
  int status = 0;
  pid_t done = -1;
  do {
    done = ::wait4(pid_, &status, 0, &usage_);
  } while (done < 0 && errno == EINTR);
  if (done == pid_) {
    Record(status);
  } else {
    // Storing -1 keeps later calls from waiting again and the destructor from sending a signal.
    status_ = -1;
  }
  return *status_;
}

}  // namespace astrion::process
