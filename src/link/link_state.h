// The serial link's state for one run. (Filled in with the driver.)
#pragma once

#include <array>
#include <cstdint>

#include "platform/short_string.h"

namespace astrion {

struct LinkState {
  std::array<std::uint16_t, 5> ComBases{};  // index 1..4
  std::int16_t ComCount = 0;
  std::int16_t SelectedPort = 1;
  ShortString OwnRole;
  ShortString PeerRole;
  ShortString PendingInput;
};

}  // namespace astrion
