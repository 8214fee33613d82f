// A file read from bytes already in memory: a stored file the page handed
// over, or a table being checked before it is kept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace astrion {

class BytesReader final : public FileReader {
 public:
  explicit BytesReader(std::vector<std::uint8_t> content) : content_(std::move(content)) {}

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

}  // namespace astrion
