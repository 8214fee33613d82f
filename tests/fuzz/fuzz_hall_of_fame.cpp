// Any bytes as astrion.hit: the loader must neither crash nor misbehave, and a
// file that passes must save and load back to the identical table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "halloffame/hall_of_fame.h"
#include "support/virtual_platform.h"

namespace {

using namespace astrion;
using namespace astrion::testing;

class MemoryFile final : public FileReader {
 public:
  explicit MemoryFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  int Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
    got = std::min(buffer.size(), bytes_.size() - position_);
    // An empty input has no data pointer at all.
    if (got != 0) std::memcpy(buffer.data(), bytes_.data() + position_, got);
    position_ += got;
    return dos_error::kNone;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

class MemoryFileSystem final : public FileSystem {
 public:
  int OpenForReading(std::string_view, std::unique_ptr<FileReader>& reader) override {
    reader = std::make_unique<MemoryFile>(content);
    return dos_error::kNone;
  }
  int Replace(std::string_view, std::span<const std::uint8_t> bytes) override {
    content.assign(bytes.begin(), bytes.end());
    return dos_error::kNone;
  }
  std::vector<std::uint8_t> content;
};

// A virtual machine whose hall of fame is in memory.
struct Machine {
  VirtualMachine vm;
  MemoryFileSystem files;
  Platform platform = PlatformOf(vm.platform, files);
};

bool Loads(Run& run) {
  try {
    LoadHallOfFame(run);
    return true;
  } catch (const ProgramEnd&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Machine machine;
  machine.files.content.assign(data, data + size);
  Run run(machine.platform);
  if (!Loads(run)) return 0;
  SaveHallOfFame(run);
  Run again(machine.platform);
  if (!Loads(again) || again.hof.HallOfFame != run.hof.HallOfFame || again.hof.HofStoredSum != run.hof.HofStoredSum) {
    std::abort();
  }
  return 0;
}
