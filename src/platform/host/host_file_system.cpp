#include "platform/host/host_file_system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace astrion {

namespace {

// How often a wait for another program's lock looks again.
constexpr long kLockRetryNanoseconds = 5'000'000;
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
  std::string fresh = target + ".XXXXXX";
  const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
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
  for (;;) {
    CheckForEnd();
    int fd = -1;
    if (const int error = OpenRegularFile(path, fd)) return error;
    auto held = std::make_unique<HostFileLock>(fd);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return dos_error::kReadError;
      CheckForEnd();
      const timespec retry{0, kLockRetryNanoseconds};
      ::nanosleep(&retry, nullptr);
    }
    // A save replaces the file: a lock of the one it replaced guards nothing.
    struct stat locked {};
    struct stat current {};
    if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &current) == 0 && SameFile(locked, current)) {
      lock = std::move(held);
      return dos_error::kNone;
    }
  }
}

}  // namespace astrion
