// A run on the virtual platform whose COM1 is one end of a virtual cable;
// the test plays the machine at the other end.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "link/com_driver.h"
#include "link/exchange.h"
#include "link/link.h"
#include "support/virtual_platform.h"

namespace astrion {

// A line that refuses the bytes of the given calls of Send (counted from 0)
// and keeps the others, so a test sees what a retrying writer puts on the wire.
class RefusingLine final : public ByteTransport {
 public:
  explicit RefusingLine(std::set<int> refused) : refused_(std::move(refused)) {}
  void Configure() override {}
  void StartReceiving(std::function<void(std::uint8_t)>) override {}
  void StopReceiving() override {}
  bool Send(std::uint8_t byte, Microseconds timeout) override {
    EXPECT_EQ(timeout, kSendBound);
    if (refused_.contains(calls_++)) return false;
    sent.push_back(static_cast<char>(byte));
    return true;
  }
  std::string sent;

 private:
  std::set<int> refused_;
  int calls_ = 0;
};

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
  testing::VirtualCable cable{vm.time};
  astrion::Run run{vm.platform};
};

inline std::string Text(const ShortString& text) { return std::string(text.View()); }

}  // namespace astrion
