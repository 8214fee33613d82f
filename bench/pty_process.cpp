/*
 * Runs a program on a pseudo-terminal and plays the terminal's part towards it. What it writes is
 * appended to one growing buffer, with a time stamp for each read, so callers search by offset and
 * later turn an offset into an arrival time. Output is read only while a caller is inside WaitFor,
 * Drain or Wait, and terminal queries are answered there too, so a caller that stops calling them
 * leaves the program unanswered and its stamps late.
 */
#include "pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "support/child_process.h"

namespace astrion::bench {

namespace {

constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kKittyQuery = "\x1b[?u";

}  // namespace

PtyProcess::PtyProcess(const std::string& binary, const std::vector<std::string>& arguments,
                       const std::string& folder, bool kitty, const std::string& term)
    : kitty_(kitty) {
  // The terminal type comes from the caller and COLORTERM is removed, so the environment the
  // benchmark runs in does not change what the game draws.
  process::LaunchOptions launch;
  launch.argv = {binary};
  launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
  launch.folder = folder;
  launch.Set("TERM", term).Unset("COLORTERM");
  // Taken before the launch, so start-up figures include creating the process.
  started_ = Clock::now();
  child_ = std::make_unique<process::ChildProcess>(launch);
  pid_ = child_->Pid();
  master_ = child_->Master();
}

// Defined here because the header only declares ChildProcess, and unique_ptr needs the full type
// to delete it.
PtyProcess::~PtyProcess() = default;

// Waits up to the timeout for the first bytes, then takes all that is there without waiting again.
// It can return long before the timeout, so callers loop on their own deadline.
void PtyProcess::ReadAvailable(int timeoutMs) {
  pollfd descriptor{master_, POLLIN, 0};
  if (poll(&descriptor, 1, timeoutMs) <= 0) return;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    // Must come before the append: the size of the output so far is the offset of this chunk's
    // first byte.
    chunks_.emplace_back(output_.size(), Clock::now());
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  AnswerQueries();
}

// Answers queries in the order they were written. The search runs over the whole buffer from the
// last answered one, so a query cut between two reads is found after the second.
void PtyProcess::AnswerQueries() {
  for (;;) {
    const std::size_t kittyAt = output_.find(kKittyQuery, answeredUpTo_);
    const std::size_t attributesAt = output_.find(kDeviceAttributesQuery, answeredUpTo_);
    if (kittyAt == std::string::npos && attributesAt == std::string::npos) break;
    // npos is the largest offset, so a query that is absent loses the comparison.
    if (kittyAt < attributesAt) {
      if (kitty_) Send("\x1b[?0u");
      // Moves on even when no answer was sent; otherwise the loop would find the same query for
      // ever.
      answeredUpTo_ = kittyAt + kKittyQuery.size();
    } else {
      Send("\x1b[?62;22c");
      answeredUpTo_ = attributesAt + kDeviceAttributesQuery.size();
    }
  }
}

std::size_t PtyProcess::WaitFor(std::string_view pattern, std::size_t from,
                                std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // Searches before reading, so text that has already arrived is found at once, and a pattern
    // split over two reads is still matched.
    const std::size_t at = output_.find(pattern, from);
    if (at != std::string::npos) return at + pattern.size();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::string::npos;
    // The cast cuts off the fraction: 7.6 ms left counts as 7, and one more makes the poll last
    // until the deadline.
    ReadAvailable(static_cast<int>(left.count()) + 1);
  }
}

void PtyProcess::Drain(std::chrono::milliseconds duration) {
  const Clock::time_point deadline = Clock::now() + duration;
  while (Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    ReadAvailable(static_cast<int>(left.count()) + 1);
  }
}

void PtyProcess::Send(std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // A write may take only part of the bytes; the next one continues after them.
    const ssize_t n = write(master_, bytes.data() + written, bytes.size() - written);
    if (n > 0) written += static_cast<std::size_t>(n);
  }
}

// Finds the last chunk that starts at or before the offset. With chunks at 0, 100 and 250, offset
// 180 gets the time of the one at 100. Before any output it gives the start time.
Clock::time_point PtyProcess::ArrivalOf(std::size_t offset) const {
  Clock::time_point at = started_;
  for (const auto& [first, time] : chunks_) {
    if (first > offset) break;
    at = time;
  }
  return at;
}

std::chrono::microseconds PtyProcess::CpuTime() const {
  // The scheduler's own account, in nanoseconds per thread: user and system
  // time in /proc/PID/stat are counted in clock ticks (10 ms), too coarse to
  // tell 0.9 % from 1.2 % of a core over a few seconds.
  std::error_code error;
  long long nanoseconds = 0;
  bool found = false;
  // With the error code, a task folder that cannot be opened gives an empty loop, not an
  // exception, and the tick count below is used.
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long onCpu = 0;
    if (schedstat >> onCpu) {
      nanoseconds += onCpu;
      found = true;
    }
  }
  if (found) return std::chrono::microseconds(nanoseconds / 1000);

  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command's closing parenthesis; utime and stime are 14 and 15.
  std::size_t at = text.rfind(')');
  if (at == std::string::npos) return {};
  std::size_t field = 2;
  long long utime = 0;
  long long stime = 0;
  // Skips the parenthesis and the space, to field 3; the loop raises the count before it compares.
  std::size_t start = at + 2;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    ++field;
    if (field == 14) utime = std::atoll(text.c_str() + start);
    if (field == 15) {
      stime = std::atoll(text.c_str() + start);
      break;
    }
    start = end + 1;
  }
  const long ticks = sysconf(_SC_CLK_TCK);
  // At 100 ticks a second, 150 + 50 ticks give 2,000,000 microseconds.
  return std::chrono::microseconds((utime + stime) * 1000000LL / ticks);
}

int PtyProcess::Wait(long* peakKib) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  std::optional<int> status = child_->Reap();
  while (!status) {
    // Keeps reading while it waits, as a game blocked on a full terminal buffer could never exit.
    ReadAvailable(10);
    status = child_->Reap();
    if (!status && Clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      // After the kill the end is certain, so this may block.
      status = child_->Wait();
    }
  }
  if (peakKib != nullptr) *peakKib = child_->Usage().ru_maxrss;
  return *status;
}

std::string MakeGameFolder(const std::string& dataFile) {
  std::string pattern = (std::filesystem::temp_directory_path() / "astrion-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the string then holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  std::filesystem::copy_file(dataFile, std::filesystem::path(pattern) / "astrion.hit");
  return pattern;
}

GameFolder::~GameFolder() {
  // Takes the error so that a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace astrion::bench
