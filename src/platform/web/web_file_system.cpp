/*
 * Reads a stored file whole into a buffer handed on to the reader, and turns the page's answers
 * into DOS error numbers. An empty file still opens; only a missing size means not found.
 */
#include "platform/web/web_file_system.h"

#include <vector>

#include "platform/host/bytes_reader.h"
#include "platform/web/page_bridge.h"

namespace astrion {

int WebFileSystem::OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) {
  const auto size = page::StoredFileSize(name);
  if (!size) return dos_error::kFileNotFound;
  std::vector<std::uint8_t> content(*size);
  page::ReadStoredFile(name, content);
  reader = std::make_unique<BytesReader>(std::move(content));
  return dos_error::kNone;
}

int WebFileSystem::Replace(std::string_view name, std::span<const std::uint8_t> content) {
  return page::WriteStoredFile(name, content) ? dos_error::kNone : dos_error::kDiskWriteError;
}

}  // namespace astrion
