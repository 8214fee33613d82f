#include "platform/web/web_file_system.h"

#include <algorithm>
#include <vector>

#include "platform/web/page_bridge.h"

namespace astrion {

namespace {

class StoredFileReader final : public FileReader {
 public:
  explicit StoredFileReader(std::vector<std::uint8_t> content) : content_(std::move(content)) {}

  int Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
    got = std::min(buffer.size(), content_.size() - at_);
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(at_), got, buffer.begin());
    at_ += got;
    return dos_error::kNone;
  }

 private:
  std::vector<std::uint8_t> content_;
  std::size_t at_ = 0;
};

}  // namespace

int WebFileSystem::OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) {
  const auto size = page::StoredFileSize(name);
  if (!size) return dos_error::kFileNotFound;
  std::vector<std::uint8_t> content(*size);
  page::ReadStoredFile(name, content);
  reader = std::make_unique<StoredFileReader>(std::move(content));
  return dos_error::kNone;
}

int WebFileSystem::Replace(std::string_view name, std::span<const std::uint8_t> content) {
  return page::WriteStoredFile(name, content) ? dos_error::kNone : dos_error::kDiskWriteError;
}

}  // namespace astrion
