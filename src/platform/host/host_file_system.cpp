#include "platform/host/host_file_system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

namespace astrion {

namespace {

// How often a wait for another program's lock looks again: while the player
// can give it up, a few times a second; else (no front end) briskly.
constexpr Microseconds kLockRetry{250'000};
constexpr long kLockRetryNanoseconds = 5'000'000;
// The unfinished copy of a save: the file's name, a dot, six characters that
// make it unique, and this mark, which a file of the player's hardly has.
constexpr std::string_view kCopyMark = ".saving";
constexpr std::size_t kUniqueCharacters = 6;
// A file that did not exist before is created with this mode.
constexpr mode_t kNewFileMode = 0644;

int OpenErrorNumber(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return dos_error::kFileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return dos_error::kAccessDenied;
    default:
      return dos_error::kReadError;
  }
}

int WriteErrorNumber(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return dos_error::kAccessDenied;
    default:
      return dos_error::kDiskWriteError;
  }
}

// Opens `path` for reading only if it is a regular file (after links): a FIFO
// would block the open, a device would read for ever.
int OpenRegularFile(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return OpenErrorNumber(errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    fd = -1;
    return dos_error::kAccessDenied;
  }
  return dos_error::kNone;
}

class HostFileReader final : public FileReader {
 public:
  HostFileReader(int fd, std::function<void()> endCheck) : fd_(fd), endCheck_(std::move(endCheck)) {}
  ~HostFileReader() override { ::close(fd_); }
  HostFileReader(const HostFileReader&) = delete;
  HostFileReader& operator=(const HostFileReader&) = delete;

  int Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
    for (;;) {
      if (endCheck_) endCheck_();
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n >= 0) {
        got = static_cast<std::size_t>(n);
        return dos_error::kNone;
      }
      if (errno != EINTR) {
        got = 0;
        return dos_error::kReadError;
      }
    }
  }

  std::optional<std::uint64_t> Size() override {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
  }

 private:
  int fd_;
  std::function<void()> endCheck_;
};

class HostFileLock final : public FileLock {
 public:
  explicit HostFileLock(int fd) : fd_(fd) {}
  ~HostFileLock() override { ::close(fd_); }  // also gives the lock back
  HostFileLock(const HostFileLock&) = delete;
  HostFileLock& operator=(const HostFileLock&) = delete;

 private:
  int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Closes the descriptor and removes the unfinished file unless released.
class PendingFile {
 public:
  PendingFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  int Fd() const { return fd_; }
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }
  void Keep() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

// The file a name stands for: a link's final target, or the name itself when
// no file has it yet.
int ResolveTarget(const std::string& path, std::string& target) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) {
    target = resolved;
    return dos_error::kNone;
  }
  if (errno != ENOENT) return WriteErrorNumber(errno);
  target = path;
  return dos_error::kNone;
}

// Removes the regular files named like the unfinished copy of a save of the
// file at `path` (a link's target); called with the file's lock held, so no
// save of a game is under way.
void RemoveCopiesBeside(const std::string& path) {
  std::string target;
  if (ResolveTarget(path, target) != dos_error::kNone) return;
  const std::filesystem::path file(target);
  const std::string prefix = file.filename().string() + ".";
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string candidate = entry.path().filename().string();
    if (candidate.size() != prefix.size() + kUniqueCharacters + kCopyMark.size() ||
        !candidate.starts_with(prefix) || !candidate.ends_with(kCopyMark)) {
      continue;
    }
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
      continue;
    }
    ::unlink(entry.path().c_str());
  }
}

}  // namespace

int HostFileSystem::OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) {
  CheckForEnd();
  int fd = -1;
  if (const int error = OpenRegularFile((folder_ / name).string(), fd)) return error;
  reader = std::make_unique<HostFileReader>(fd, endCheck_);
  return dos_error::kNone;
}

int HostFileSystem::Replace(std::string_view name, std::span<const std::uint8_t> content) {
  std::string target;
  if (const int error = ResolveTarget((folder_ / name).string(), target)) return error;
  mode_t mode = kNewFileMode;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return dos_error::kAccessDenied;
    // A file its user may not write stays as it is, as on DOS.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return WriteErrorNumber(errno);
    mode = old.st_mode & 07777;
  }

  // Created exclusively, so no link of that name is ever followed.
  std::string fresh = target + "." + std::string(kUniqueCharacters, 'X') + std::string(kCopyMark);
  const int fd = ::mkostemps(fresh.data(), static_cast<int>(kCopyMark.size()), O_CLOEXEC);
  if (fd < 0) return WriteErrorNumber(errno);
  PendingFile file(fd, fresh);
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return WriteErrorNumber(n < 0 ? errno : ENOSPC);
    written += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0) return WriteErrorNumber(errno);
  if (::fsync(fd) != 0) return WriteErrorNumber(errno);
  if (file.Close() != 0) return WriteErrorNumber(errno);
  if (::rename(fresh.c_str(), target.c_str()) != 0) return WriteErrorNumber(errno);
  file.Keep();
  // The rename itself reaches the disk with the folder.
  const std::string folder = std::filesystem::path(target).parent_path().string();
  const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return dos_error::kNone;
}

int HostFileSystem::Lock(std::string_view name, std::unique_ptr<FileLock>& lock) {
  const std::string path = (folder_ / name).string();
  const auto giveUpAt = std::chrono::steady_clock::now() + kLongestLockWait;
  for (;;) {
    CheckForEnd();
    int fd = -1;
    if (const int error = OpenRegularFile(path, fd)) return error;
    auto held = std::make_unique<HostFileLock>(fd);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return dos_error::kReadError;
      CheckForEnd();
      const auto left = giveUpAt - std::chrono::steady_clock::now();
      std::error_code noFolder;
      const std::string shown = std::filesystem::absolute(path, noFolder).lexically_normal().string();
      if (left <= decltype(left)::zero()) {
        notices_ += "astrion: another program held the lock of " + shown + " for " +
                  std::to_string(kLongestLockWait.count() / 1'000'000) +
                  " s: the game's result was not saved, the file is as it was\n";
        return kLockGivenUp;
      }
      if (!lockWait_) {
        const timespec retry{0, kLockRetryNanoseconds};
        ::nanosleep(&retry, nullptr);
      } else if (lockWait_(std::min(kLockRetry, std::chrono::duration_cast<Microseconds>(left)))) {
        notices_ += "astrion: ESC while another program held the lock of " + shown +
                  ": the game's result was not saved, the file is as it was\n";
        return kLockGivenUp;
      }
    }
    // A save replaces the file: a lock of the one it replaced guards nothing.
    struct stat locked {};
    struct stat current {};
    if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &current) == 0 && SameFile(locked, current)) {
      RemoveCopiesBeside(path);
      lock = std::move(held);
      return dos_error::kNone;
    }
  }
}

void HostFileSystem::RemoveStaleCopies(std::string_view name) {
  const std::string path = (folder_ / name).string();
  int fd = -1;
  if (OpenRegularFile(path, fd) != dos_error::kNone) return;
  // A game that saves holds the lock from its copy's creation to the rename.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) RemoveCopiesBeside(path);
  ::close(fd);
}

}  // namespace astrion
