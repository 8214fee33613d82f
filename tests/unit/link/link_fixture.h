// A run on the virtual platform whose COM1 is one end of a virtual cable;
// the test plays the machine at the other end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "link/com_driver.h"
#include "link/exchange.h"
#include "link/link.h"
#include "support/virtual_platform.h"

namespace astrion {

class LinkTest : public ::testing::Test {
 protected:
  LinkTest() {
    vm.serial.Attach(1, &cable.A());
    ComInit(run);
    DetectComPorts(run);
  }
  ~LinkTest() override { ComExitHandler(run); }

  void Open(int port = 1) {
    run.link.SelectedPort = static_cast<std::int16_t>(port);
    InstallInt(run, port);
  }
  // The other machine writes these bytes; they arrive one character time apart.
  void PeerSends(std::string_view bytes) {
    for (const char c : bytes) cable.B().Send(static_cast<std::uint8_t>(c), kSendBound);
  }
  // Bytes the receiver hands over at once, as if they had been on their way.
  void Arrive(int port, std::string_view bytes) {
    for (const char c : bytes) ComInterrupt(run, port, static_cast<std::uint8_t>(c));
  }
  std::string Sent() { return {cable.A().sent.begin(), cable.A().sent.end()}; }
  std::string Drain(int port) {
    std::string bytes;
    std::uint8_t byte = 0;
    while (TimedReadCOM(run, port, byte)) bytes.push_back(static_cast<char>(byte));
    return bytes;
  }
  std::uint8_t Error() const { return run.link.driver.ComError; }

  testing::VirtualMachine vm;
  testing::VirtualCable cable{vm.clock.Time()};
  astrion::Run run{vm.platform};
};

inline std::string Text(const ShortString& text) { return std::string(text.View()); }

}  // namespace astrion
