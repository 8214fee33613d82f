#include "platform/host/host_random.h"

#include <cstdint>

namespace astrion {

void HostRandom::SeedFromTimeOfDay() {
  // Microseconds of the time of day: two games never start at the same one.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          now_().time_since_epoch())
                          .count();
  const auto bits = static_cast<std::uint64_t>(micros);
  std::seed_seq seed{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32U)};
  engine_.seed(seed);
}

int HostRandom::NextDigit() { return std::uniform_int_distribution<int>(0, 9)(engine_); }

}  // namespace astrion
