// Status message batches from an untrusted peer: whatever arrives, polling
// neither crashes nor keeps a terminator in the carry-over, takes no more than
// a bounded amount per poll, and in the end takes everything.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "instant_link_machine.h"
#include "link/com_driver.h"
#include "link/link.h"

namespace {

// A poll reads at most a few batches of 200 bytes; a ring holds 511.
constexpr int kPollsToDrainRing = 8;

void CheckCarryOver(const astrion::Run& run) {
  const astrion::ShortString& pending = run.link.PendingInput;
  for (std::size_t i = 0; i < pending.Length(); ++i) {
    if (pending[i] == 0xF5) __builtin_trap();
  }
}

bool RingEmpty(const astrion::Run& run) {
  const astrion::ComPort& port = run.link.driver.ports[1];
  return port.RxIn == port.RxOut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace astrion;
  if (size == 0) return 0;
  static fuzzing::InstantLinkMachine machine;
  machine.peer.Load({}, 1);
  // Kept from input to input: fresh memory each time costs more than the run.
  static std::optional<Run> run;
  run.emplace(machine.platform);
  run->flow.LinkMode = true;
  run->link.SelectedPort = 1;
  DetectComPorts(*run);
  InstallInt(*run, 1);
  // The first byte sets how much arrives between two polls, so fields are
  // split across batches in every way.
  const std::size_t chunk = 1 + data[0] % 255;
  for (std::size_t at = 1; at < size; at += chunk) {
    for (std::size_t i = at; i < size && i < at + chunk; ++i) ComInterrupt(*run, 1, data[i]);
    PollLink(*run);
    CheckCarryOver(*run);
  }
  for (int poll = 0; poll < kPollsToDrainRing && !RingEmpty(*run); ++poll) PollLink(*run);
  if (!RingEmpty(*run)) __builtin_trap();
  RemoveInt(*run, 1);
  return 0;
}
