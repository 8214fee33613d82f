// The hall of fame the page keeps, held to the game's own loader: an upload
// is stored only when the game would load it, and a stored table that the
// game would refuse is set aside at start rather than ending every run.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform/platform.h"
#include "platform/web/web_file_system.h"

namespace astrion {

// Loads "astrion.hit" from the platform it is given, as the game does at start.
using HallOfFameLoader = std::function<void(Platform&)>;

// What `load` makes of `content` as "astrion.hit", on a machine that holds
// only that file: 0 when it loads, the DOS error number that would end the
// run (106: a number line that is not a number), or kHallOfFameTampered when
// the tamper sum does not match.
inline constexpr int kHallOfFameTampered = -1;
int CheckHallOfFame(std::span<const std::uint8_t> content, const HallOfFameLoader& load);

// Makes sure the page holds a hall of fame that loads: the shipped one on a
// first visit, and in place of a stored one that would not load, which is
// kept aside for the player to download.
void ProvideLoadableHallOfFame(WebFileSystem& files, const HallOfFameLoader& load);

}  // namespace astrion
