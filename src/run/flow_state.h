// The run-wide state of the program flow and the flags that all parts share.
#pragma once

#include <cstdint>

#include "platform/scan_codes.h"
#include "platform/short_string.h"

namespace astrion {

struct FlowState {
  // The result of the last key poll; every key decision reads it.
  ScanCode KeyCode = scan::kNone;
  // The current game is a two-player game over the serial link.
  bool LinkMode = false;
  // In a two-player game: the local player may probe.
  bool MyTurn = false;
  ShortString PlayerName;
  // The other player's name, received when a two-player game starts.
  ShortString PeerName;
  bool NameEntered = false;
  // The title, help and credits screens play their sounds only while set.
  bool TitleFirstTime = true;
  bool HelpFirstTime = true;
  bool CreditsFirstTime = true;
  // The key reader's state: the port byte read at the previous poll.
  std::uint8_t LastPortCode = 0;
  // Insert, Caps, Num and Scroll Lock as they were at start (bits 7..4).
  std::uint8_t LockBitsAtStart = 0;
};

}  // namespace astrion
