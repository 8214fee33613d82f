// The PC keyboard as the game sees it: the controller's data port, the BIOS
// keystroke buffer and the BIOS keyboard flags byte.
#pragma once

#include <cstdint>

namespace astrion {

// A BIOS keystroke: the scan code and the CP437 character (0 for none).
struct Keystroke {
  std::uint8_t scanCode = 0;
  std::uint8_t character = 0;
  friend constexpr bool operator==(const Keystroke&, const Keystroke&) = default;
};

// Characters of a keystroke that the line input acts on.
inline constexpr std::uint8_t kBackspaceCharacter = 8;
inline constexpr std::uint8_t kEnterCharacter = 13;

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Port 0x60: the last byte the keyboard sent (scan code set 1). Never waits
  // for a key; bytes are shown in order, each until it has been read once.
  virtual std::uint8_t ReadDataPort() = 0;
  // BIOS service 01h: is a keystroke waiting?
  virtual bool KeystrokeWaiting() = 0;
  // BIOS service 00h: takes the oldest keystroke, waiting for one if needed.
  virtual Keystroke TakeKeystroke() = 0;
  // The flags byte of the BIOS data area (0x0040:0x0017); bits 7..4 are
  // Insert, Caps Lock, Num Lock and Scroll Lock.
  virtual std::uint8_t ReadFlags() = 0;
  virtual void WriteFlags(std::uint8_t flags) = 0;
  // The BIOS call after a write of the flags, which brings the lights in line.
  virtual void RefreshLights() = 0;
};

}  // namespace astrion
