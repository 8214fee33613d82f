// The real game in a pseudo-terminal, as the benchmark's terminal sees it: the
// bytes it writes with their arrival times, keys sent to it, its CPU time and
// its peak memory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace astrion::process {
class ChildProcess;
}

namespace astrion::bench {

using Clock = std::chrono::steady_clock;

class PtyProcess {
 public:
  // Starts `binary` with `arguments` in `folder` on an 80 x 25 terminal. The
  // terminal answers the device-attributes query; with `kitty` it also answers
  // the keyboard-protocol query. `term` is its TERM.
  PtyProcess(const std::string& binary, const std::vector<std::string>& arguments,
             const std::string& folder, bool kitty = false, const std::string& term = "xterm-256color");
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  Clock::time_point Started() const { return started_; }
  // Reads what arrives until `pattern` appears in the output after `from`
  // (an offset into Output()), or the timeout passes. Returns the offset just
  // past the pattern, or npos.
  std::size_t WaitFor(std::string_view pattern, std::size_t from, std::chrono::milliseconds timeout);
  // Reads for this long.
  void Drain(std::chrono::milliseconds duration);
  void Send(std::string_view bytes);
  const std::string& Output() const { return output_; }
  // The arrival time of the output byte at `offset`.
  Clock::time_point ArrivalOf(std::size_t offset) const;
  // User + system CPU time so far, from /proc.
  std::chrono::microseconds CpuTime() const;
  // Waits for the end (after the caller made the game leave); the exit code
  // and the peak resident set in KiB.
  int Wait(long* peakKib = nullptr);
  pid_t Pid() const { return pid_; }

 private:
  void ReadAvailable(int timeoutMs);
  void AnswerQueries();

  std::unique_ptr<process::ChildProcess> child_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool kitty_ = false;
  Clock::time_point started_;
  std::string output_;
  // Arrival time of each chunk: its first offset and its time.
  std::vector<std::pair<std::size_t, Clock::time_point>> chunks_;
  std::size_t answeredUpTo_ = 0;
};

// A fresh temporary folder holding a copy of the starting hall of fame.
std::string MakeGameFolder(const std::string& dataFile);

// A MakeGameFolder removed with this object, on every way out of a figure;
// declared before the game that runs in it, so that the game ends first.
class GameFolder {
 public:
  explicit GameFolder(const std::string& dataFile) : path_(MakeGameFolder(dataFile)) {}
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace astrion::bench
