// The lines of the set-up from an untrusted peer: its name and the ten layout
// planes (or, on the server, the replies to them). The name keeps at most 10
// characters and the hidden grid holds only ships and empty cells.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "instant_link_machine.h"
#include "link/com_driver.h"
#include "link/link.h"

namespace {

// Every line of the set-up ends at the latest here.
constexpr int kLinesToFinish = 11;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace astrion;
  if (size == 0) return 0;
  static fuzzing::InstantLinkMachine machine;
  // Kept from input to input: fresh memory each time costs more than the run.
  static std::vector<std::uint8_t> received;
  static std::optional<Run> run;
  // The first byte picks the role and how many bytes arrive at a time, so
  // that the ring also overflows.
  received.assign(data + 1, data + size);
  received.insert(received.end(), kLinesToFinish, std::uint8_t{0x0A});
  machine.peer.Load(received, 1u + (data[0] >> 1));

  run.emplace(machine.platform);
  run->link.OwnRole = ShortString((data[0] & 1) != 0 ? "server" : "client");
  run->link.SelectedPort = 1;
  DetectComPorts(*run);
  InstallInt(*run, 1);
  if (!ExchangeNames(*run) || !TransferLayout(*run)) __builtin_trap();
  if (run->flow.PeerName.Length() > 10) __builtin_trap();
  for (const std::uint8_t cell : run->cube.ShipGrid) {
    if (cell > 1) __builtin_trap();
  }
  RemoveInt(*run, 1);
  return 0;
}
