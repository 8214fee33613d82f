// The serial link's state for one run: the driver's receive rings and error
// record, the detected ports, the chosen port and roles, and the carry-over of
// the message exchange.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/short_string.h"

namespace astrion {

inline constexpr int kComPortCount = 4;
// A ring of this size holds at most one byte less.
inline constexpr std::size_t kRxRingSize = 512;

// Codes of ComError.
namespace com_error {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kBadPortNumber = 1;
inline constexpr std::uint8_t kAlreadyOpen = 2;
inline constexpr std::uint8_t kNotOpen = 3;
inline constexpr std::uint8_t kTransmitTimeout = 4;
inline constexpr std::uint8_t kReceiveTimeout = 5;
}  // namespace com_error

struct ComPort {
  std::array<std::uint8_t, kRxRingSize> RxBuffer{};
  // Written by the receiver (ComInterrupt); start-up and FlushCOM reset it.
  std::uint16_t RxIn = 0;
  // Written by the reading operations; start-up and FlushCOM reset it.
  std::uint16_t RxOut = 0;
  bool PortInstalled = false;
  // The transport whose receiver feeds this ring while the port is open.
  ByteTransport* receiving = nullptr;
};

struct ComDriver {
  std::array<ComPort, kComPortCount + 1> ports{};  // index 1..4
  // The driver's own copy of the base table, refreshed at every entry: the
  // transport behind each port, null where the base is 0.
  std::array<ByteTransport*, kComPortCount + 1> bases{};
  std::uint8_t ComError = com_error::kNone;
  std::uint8_t ComErrorPort = 0;
  // Stands for the PC's "interrupts disabled": every look at a ring's indexes
  // from the main flow, and every store by the receiver, holds it.
  std::mutex lock;
  // When a wait for a byte during the set-up looks at the keys next.
  Microseconds keysDue{0};
};

struct LinkState {
  ComDriver driver;
  std::array<std::uint16_t, kComPortCount + 1> ComBases{};  // index 1..4, 0 = no port
  std::int16_t ComCount = 0;
  std::int16_t SelectedPort = 1;
  ShortString OwnRole;
  ShortString PeerRole;
  // Bytes after the last field terminator of the previous batch.
  ShortString PendingInput;
};

}  // namespace astrion
