// Any bytes as astrion.hit: the loader must neither crash nor misbehave, and a
// file that passes must save and load back to the identical table.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "halloffame/hall_of_fame.h"
#include "platform/host/bytes_reader.h"
#include "support/virtual_platform.h"

namespace {

using namespace astrion;
using namespace astrion::testing;

class MemoryFileSystem final : public FileSystem {
 public:
  int OpenForReading(std::string_view, std::unique_ptr<FileReader>& reader) override {
    reader = std::make_unique<BytesReader>(content);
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
