// Status message batches from an untrusted peer: whatever arrives, polling
// neither crashes nor keeps a terminator in the carry-over.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/com_driver.h"
#include "link/link.h"
#include "support/virtual_platform.h"

namespace {

astrion::testing::VirtualMachine& Machine() {
  static astrion::testing::VirtualMachine machine;
  return machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace astrion;
  if (size == 0) return 0;
  testing::VirtualMachine& machine = Machine();
  auto run = std::make_unique<Run>(machine.platform);
  run->flow.LinkMode = true;
  run->link.SelectedPort = 1;
  InstallInt(*run, 1);
  // The first byte sets how much arrives between two polls, so fields are
  // split across batches in every way.
  const std::size_t chunk = 1 + data[0] % 255;
  for (std::size_t at = 1; at < size; at += chunk) {
    for (std::size_t i = at; i < size && i < at + chunk; ++i) ComInterrupt(*run, 1, data[i]);
    PollLink(*run);
    const ShortString& pending = run->link.PendingInput;
    for (std::size_t i = 0; i < pending.Length(); ++i) {
      if (pending[i] == 0xF5) __builtin_trap();
    }
  }
  RemoveInt(*run, 1);
  return 0;
}
