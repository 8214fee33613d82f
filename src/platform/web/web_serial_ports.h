// The page's one serial port, COM1: a room, carried by the page's script
// through an MQTT broker over WebSocket (page/room_*.js). The far end is the
// other player of the room the page's controls joined; without a room the
// port is a cable with nobody at its other end.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/serial_port.h"

namespace astrion {

class PageRoomPort final : public ByteTransport {
 public:
  PageRoomPort();
  ~PageRoomPort() override;
  PageRoomPort(const PageRoomPort&) = delete;
  PageRoomPort& operator=(const PageRoomPort&) = delete;

  void Configure() override;
  void StartReceiving(std::function<void(std::uint8_t)> onByte) override;
  void StopReceiving() override;
  bool Send(std::uint8_t byte, Microseconds timeout) override;

  // From the script: one whole chunk of the peer's bytes, handed to the
  // receive ring before the game runs again, so no message is cut.
  void Receive(const std::uint8_t* bytes, int count);

 private:
  std::function<void(std::uint8_t)> onByte_;
};

class WebSerialPorts final : public SerialPorts {
 public:
  int Count() override { return 1; }
  ByteTransport* Port(int number) override { return number == 1 ? &room_ : nullptr; }

 private:
  PageRoomPort room_;
};

}  // namespace astrion
