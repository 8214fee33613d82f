// A program started as a child process, on a pseudo-terminal of its own or
// without one, as the tests and the benchmark start the real game. Each of
// the child's standard descriptors is the terminal, /dev/null, closed, or a
// descriptor of the caller. The child is killed and reaped when this object
// goes, unless it was reaped before.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace astrion::process {

// What one of the child's standard descriptors (0, 1, 2) is.
struct StandardDescriptor {
  enum class Kind { kTerminal, kNull, kClosed, kInherited } kind = Kind::kTerminal;
  int descriptor = -1;  // kInherited: the caller's descriptor

  static StandardDescriptor Terminal() { return {Kind::kTerminal, -1}; }
  static StandardDescriptor Null() { return {Kind::kNull, -1}; }
  static StandardDescriptor Closed() { return {Kind::kClosed, -1}; }
  static StandardDescriptor From(int descriptor) { return {Kind::kInherited, descriptor}; }
};

struct LaunchOptions {
  std::vector<std::string> argv;  // the program's path first
  std::filesystem::path folder;   // its working folder; empty: the caller's
  // Set (a value) or unset (none) in the child's environment, in this order.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  bool terminal = true;  // a pseudo-terminal, the child's controlling terminal
  int rows = 25;
  int columns = 80;
  StandardDescriptor input = StandardDescriptor::Terminal();
  StandardDescriptor output = StandardDescriptor::Terminal();
  StandardDescriptor error = StandardDescriptor::Terminal();
  bool killedWithParent = false;  // the child gets SIGKILL should the caller die

  LaunchOptions& Set(std::string name, std::string value) {
    environment.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  LaunchOptions& Unset(std::string name) {
    environment.emplace_back(std::move(name), std::nullopt);
    return *this;
  }
};

class ChildProcess {
 public:
  // Throws std::runtime_error when the terminal or the process cannot be made;
  // a program that cannot be started ends with status 127.
  explicit ChildProcess(const LaunchOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // The terminal's master side, non-blocking and closed on exec; -1 without one.
  int Master() const { return master_; }

  // The exit status once the child has ended (128 + the signal when a signal
  // ended it), without waiting; the same value on every later call.
  std::optional<int> Reap();
  // Waits for the end.
  int Wait();
  bool Running() { return !Reap().has_value(); }
  // The child's resource use, once reaped (peak memory: ru_maxrss).
  const rusage& Usage() const { return usage_; }

 private:
  void Record(int status);

  pid_t pid_ = -1;
  int master_ = -1;
  std::optional<int> status_;
  rusage usage_{};
};

}  // namespace astrion::process
