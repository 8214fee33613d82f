// Room codes: 8 words of a list of 256, one word per byte of a 64-bit secret,
// easy to read aloud and to type. Case and everything that is not a letter
// are ignored when a code is read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace astrion {

inline constexpr std::size_t kRoomCodeWords = 8;
using RoomSecret = std::array<std::uint8_t, kRoomCodeWords>;

// The list: no word is the beginning of another, so words run together
// still split one way only.
extern const std::array<std::string_view, 256> kRoomWords;

// The canonical form: lowercase words joined by '-'.
std::string RoomCodeText(const RoomSecret& secret);
// The secret a typed code names; nothing when it is not 8 words of the list.
std::optional<RoomSecret> ParseRoomCode(std::string_view typed);
// A fresh secret from the system's random source.
RoomSecret FreshRoomSecret();

}  // namespace astrion
