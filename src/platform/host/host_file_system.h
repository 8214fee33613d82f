// Files of a folder on the host (the current directory by default).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/clock.h"

#include "platform/file_system.h"

namespace astrion {

class HostFileSystem final : public FileSystem {
 public:
  explicit HostFileSystem(std::filesystem::path folder = ".") : folder_(std::move(folder)) {}

  // Called before every open and read and while waiting for a lock, so that
  // the front end can end the program there on a signal (by throwing).
  void SetEndCheck(std::function<void()> check) { endCheck_ = std::move(check); }
  // How a wait for another program's lock passes the time: until the given
  // time from now, or until the player gives the wait up (true).
  void SetLockWait(std::function<bool(Microseconds)> wait) { lockWait_ = std::move(wait); }
  // How long a save waits for another program's lock before it gives up.
  static constexpr Microseconds kLongestLockWait{10'000'000};
  // Lines for stderr, each with its line end, about saves that were given up.
  const std::string& Notices() const { return notices_; }

  // Removes the unfinished copies that saves killed half-way left beside the
  // file, if no game is saving now (its lock is free).
  void RemoveStaleCopies(std::string_view name);

  // Only a regular file, opened without waiting (a FIFO would block).
  int OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) override;
  // Writes a new file of a unique name beside the file (beside a link's
  // target), with the old file's mode, flushes it to disk and renames it over
  // the old one. A file the user may not write is left as it is: error 5.
  int Replace(std::string_view name, std::span<const std::uint8_t> content) override;
  // An flock of the file (a link's target) that is still the file of that
  // name when it is granted. Unfinished copies of killed saves go then.
  // Another program's lock is waited for up to kLongestLockWait, or until
  // the player gives up; then kLockGivenUp and a line of Notices().
  int Lock(std::string_view name, std::unique_ptr<FileLock>& lock) override;

 private:
  void CheckForEnd() const {
    if (endCheck_) endCheck_();
  }

  std::filesystem::path folder_;
  std::function<void()> endCheck_;
  std::function<bool(Microseconds)> lockWait_;
  std::string notices_;
};

}  // namespace astrion
