#include "platform/host/host_file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace astrion {

namespace {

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

class HostFileReader final : public FileReader {
 public:
  explicit HostFileReader(int fd) : fd_(fd) {}
  ~HostFileReader() override { ::close(fd_); }
  HostFileReader(const HostFileReader&) = delete;
  HostFileReader& operator=(const HostFileReader&) = delete;

  int Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
    for (;;) {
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

 private:
  int fd_;
};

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

}  // namespace

int HostFileSystem::OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) {
  const std::string path = (folder_ / name).string();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OpenErrorNumber(errno);
  reader = std::make_unique<HostFileReader>(fd);
  return dos_error::kNone;
}

int HostFileSystem::Replace(std::string_view name, std::span<const std::uint8_t> content) {
  const std::string path = (folder_ / name).string();
  const std::string fresh = path + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return WriteErrorNumber(errno);
  PendingFile file(fd, fresh);
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return WriteErrorNumber(n < 0 ? errno : ENOSPC);
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return WriteErrorNumber(errno);
  if (file.Close() != 0) return WriteErrorNumber(errno);
  if (::rename(fresh.c_str(), path.c_str()) != 0) return WriteErrorNumber(errno);
  file.Keep();
  // The rename itself reaches the disk with the folder.
  const int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return dos_error::kNone;
}

}  // namespace astrion
