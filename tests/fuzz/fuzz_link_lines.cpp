// The lines of the set-up from an untrusted peer: its name and the ten layout
// planes (or, on the server, the replies to them). The name keeps at most 10
// characters and the hidden grid holds only ships and empty cells.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/com_driver.h"
#include "link/link.h"
#include "support/virtual_platform.h"

namespace {

struct Bench {
  Bench() {
    machine.serial.Attach(1, &cable.A());
    machine.keyboard.SetPatience(std::chrono::hours(24 * 365 * 100));
  }
  astrion::testing::VirtualMachine machine;
  astrion::testing::VirtualCable cable{machine.clock.Time()};
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

// Every line of the set-up ends at the latest here.
constexpr int kLinesToFinish = 11;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace astrion;
  if (size == 0) return 0;
  Bench& bench = TheBench();
  auto run = std::make_unique<Run>(bench.machine.platform);
  run->link.OwnRole = ShortString((data[0] & 1) != 0 ? "server" : "client");
  run->link.SelectedPort = 1;
  DetectComPorts(*run);
  InstallInt(*run, 1);
  std::size_t sent = 0;
  for (std::size_t i = 1; i < size; ++i, ++sent) bench.cable.B().Send(data[i], kSendBound);
  for (int i = 0; i < kLinesToFinish; ++i, ++sent) bench.cable.B().Send(0x0A, kSendBound);

  if (!ExchangeNames(*run) || !TransferLayout(*run)) __builtin_trap();
  if (run->flow.PeerName.Length() > 10) __builtin_trap();
  for (const std::uint8_t cell : run->cube.ShipGrid) {
    if (cell > 1) __builtin_trap();
  }

  RemoveInt(*run, 1);
  // Whatever is still on its way arrives at a closed port and is lost.
  bench.machine.clock.Pause(static_cast<std::uint32_t>(sent * 2 + 10));
  bench.cable.A().sent.clear();
  bench.cable.B().sent.clear();
  return 0;
}
