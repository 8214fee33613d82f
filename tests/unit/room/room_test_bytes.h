// Hex for byte vectors, and the session ids of the fixed examples.
#pragma once

#include "platform/host/room_crypto.h"
#include "support/hex_text.h"

namespace astrion {

// 00 01 .. 0f and 10 11 .. 1f.
inline constexpr SessionId kSessionA{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
inline constexpr SessionId kSessionB{16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

}  // namespace astrion
