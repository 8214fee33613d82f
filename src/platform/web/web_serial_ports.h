// The page has no serial port yet: the machine of a PC without COM ports.
#pragma once

#include "platform/serial_port.h"

namespace astrion {

class WebSerialPorts final : public SerialPorts {
 public:
  int Count() override { return 0; }
  ByteTransport* Port(int) override { return nullptr; }
};

}  // namespace astrion
