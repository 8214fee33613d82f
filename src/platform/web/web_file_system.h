// Files in the page's persistent storage: each file is one stored item, read
// whole and replaced in one step.
#pragma once

#include <span>

#include "platform/file_system.h"

namespace astrion {

class WebFileSystem final : public FileSystem {
 public:
  int OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) override;
  int Replace(std::string_view name, std::span<const std::uint8_t> content) override;
};

}  // namespace astrion
