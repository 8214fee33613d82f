// The key reader: keys are reported by their make code when released, read
// from the keyboard port; and the lock states of the keyboard.
#pragma once

#include <cstdint>

#include "run/run.h"

namespace astrion {

// Insert, Caps Lock, Num Lock and Scroll Lock in the keyboard flags byte.
inline constexpr std::uint8_t kLockBits = 0xF0;

// Never waits. Writes the make code of a key whose release has just been
// seen into `key`, else 0. Always called with run.flow.KeyCode.
void ReadKeyRelease(Run& run, ScanCode& key);
void SaveLockBits(Run& run);
void ClearLockBits(Run& run, std::uint8_t mask);
void SetLockBits(Run& run, std::uint8_t bits);

// Polls the key reader until ESC is released; every other key is ignored.
void WaitForEscape(Run& run);

}  // namespace astrion
