// Files in the current directory. Every operation reports a DOS error number,
// 0 for success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace astrion {

namespace dos_error {
inline constexpr int kNone = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kInvalidNumericFormat = 106;
}  // namespace dos_error

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Fills up to `buffer.size()` bytes; `got` is 0 at the end of the file.
  virtual int Read(std::span<std::uint8_t> buffer, std::size_t& got) = 0;
  // The file's size where it is known before reading.
  virtual std::optional<std::uint64_t> Size() { return std::nullopt; }
};

// Held while it lives.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The reader is set only when the result is 0.
  virtual int OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) = 0;
  // Replaces the whole file with `content`, so that a crash or a full disk
  // leaves either the old file or the new one.
  virtual int Replace(std::string_view name, std::span<const std::uint8_t> content) = 0;
  // Waits for the file's advisory lock, which other programs sharing the file
  // take as well; `lock` holds it. Where files are not shared there is none.
  // kLockGivenUp: the wait for another program was given up, nothing is held.
  static constexpr int kLockGivenUp = -1;
  virtual int Lock(std::string_view /*name*/, std::unique_ptr<FileLock>& lock) {
    lock.reset();
    return dos_error::kNone;
  }
};

}  // namespace astrion
