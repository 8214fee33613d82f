// The serial ports as byte transports: a host serial device, a TCP
// connection, or a virtual cable in tests.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace astrion {

class ByteTransport {
 public:
  virtual ~ByteTransport() = default;

  // 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control, raw.
  virtual void Configure() = 0;
  // From now on every byte received is handed to `onByte`, in order, from the
  // transport's own receiver; that routine must not block for long.
  virtual void StartReceiving(std::function<void(std::uint8_t)> onByte) = 0;
  // Stops the receiver; when it returns, `onByte` is no longer called.
  virtual void StopReceiving() = 0;
  // Hands one byte to the line; false when the line did not take it in time.
  virtual bool Send(std::uint8_t byte, Microseconds timeout) = 0;
};

class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // How many ports the machine has, at most four: COM1..COM<count>.
  virtual int Count() = 0;
  // COM1..COM4; null for a port the machine does not have.
  virtual ByteTransport* Port(int number) = 0;
};

}  // namespace astrion
