// The key reader over the keyboard port, and the lock states of the flags byte.
#include "run/key_reader.h"

namespace astrion {

void ReadKeyRelease(Run& run, ScanCode& key) {
  key = scan::kNone;
  Keyboard& keyboard = run.platform.keyboard;
  const std::uint8_t portByte = keyboard.ReadDataPort();
  // Typed characters must not pile up while keys are read by scan code.
  while (keyboard.KeystrokeWaiting()) keyboard.TakeKeystroke();
  std::uint8_t& last = run.flow.LastPortCode;
  // Any byte at least 128 above the last make code counts as its release, the
  // 0xE0 prefix included; after a release byte nothing can be reported.
  if (unsigned{portByte} >= unsigned{last} + scan::kBreakBit) key = last;
  last = portByte;
}

void SaveLockBits(Run& run) {
  run.flow.LockBitsAtStart = static_cast<std::uint8_t>(run.platform.keyboard.ReadFlags() & kLockBits);
}

void ClearLockBits(Run& run, std::uint8_t mask) {
  Keyboard& keyboard = run.platform.keyboard;
  keyboard.WriteFlags(static_cast<std::uint8_t>(keyboard.ReadFlags() & ~mask));
  keyboard.RefreshLights();
}

void SetLockBits(Run& run, std::uint8_t bits) {
  Keyboard& keyboard = run.platform.keyboard;
  keyboard.WriteFlags(static_cast<std::uint8_t>(keyboard.ReadFlags() | bits));
  keyboard.RefreshLights();
}

void WaitForEscape(Run& run) {
  do {
    ReadKeyRelease(run, run.flow.KeyCode);
  } while (run.flow.KeyCode != scan::kEsc);
}

}  // namespace astrion
