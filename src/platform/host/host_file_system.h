// Files of a folder on the host (the current directory by default).
#pragma once

#include <filesystem>

#include "platform/file_system.h"

namespace astrion {

class HostFileSystem final : public FileSystem {
 public:
  explicit HostFileSystem(std::filesystem::path folder = ".") : folder_(std::move(folder)) {}

  int OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) override;
  // Writes a new file beside the old one, flushes it to disk and renames it
  // over the old one.
  int Replace(std::string_view name, std::span<const std::uint8_t> content) override;

 private:
  std::filesystem::path folder_;
};

}  // namespace astrion
