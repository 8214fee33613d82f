// The buoy query: what a probe leaves in its cell, and the sounds it makes.
#pragma once

#include <cstdint>

namespace astrion {

// The character a probe leaves for n ships seen: '0'..'9', then 'A' for 10.
constexpr std::uint8_t ResultChar(int sightings) {
  return static_cast<std::uint8_t>(sightings < 10 ? '0' + sightings : 'A' + (sightings - 10));
}

// True for the codes a probe leaves, and so for a result parked under a marker.
constexpr bool IsResultChar(std::uint8_t code) { return code >= 0x30; }

inline constexpr std::uint16_t kSightingHertz = 220;
inline constexpr std::uint32_t kSightingToneMs = 100;
inline constexpr std::uint32_t kSightingGapMs = 100;
// The find sweep rises from the low to the high tone and falls back.
inline constexpr std::uint16_t kSweepLowHertz = 220;
inline constexpr std::uint16_t kSweepHighHertz = 320;
inline constexpr std::uint32_t kSweepStepMs = 10;

}  // namespace astrion
