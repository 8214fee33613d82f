/*
 * Checks how a port option is read, which detected serial devices are offered and in what order,
 * and how named options become ports. The first two are tested as plain functions on tables, with
 * no hardware involved. The last builds real port objects, which exist as soon as they are created
 * but open or bind nothing until they are configured.
 */
#include "platform/host/host_serial_ports.h"

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/serial_device.h"
#include "platform/host/tcp_transport.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;
using Kind = PortOption::Kind;

// Brackets around an IPv6 host are dropped, since they only keep its colons apart from the one
// before the port. The port stays text, and a room's words are kept in the field that otherwise
// holds the device path.
TEST(ParsePortOption, SplitsDevicesAndEndpoints) {
  struct Case {
    std::string_view value;
    PortOption expected;
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", {Kind::kDevice, "/dev/ttyUSB0", "", ""}},
      {"/dev/pts/7", {Kind::kDevice, "/dev/pts/7", "", ""}},
      {"tcp:localhost:5000", {Kind::kConnect, "", "localhost", "5000"}},
      {"tcp:192.168.1.20:23", {Kind::kConnect, "", "192.168.1.20", "23"}},
      {"tcp:[::1]:5000", {Kind::kConnect, "", "::1", "5000"}},
      {"listen:5000", {Kind::kListen, "", "", "5000"}},
      {"listen:127.0.0.1:5000", {Kind::kListen, "", "127.0.0.1", "5000"}},
      {"listen:[::]:7", {Kind::kListen, "", "::", "7"}},
      {"room:Acid Bloom", {Kind::kRoom, "Acid Bloom", "", ""}},
      // Not an endpoint, so a file of that name.
      {"tcp:nohostorport", {Kind::kDevice, "tcp:nohostorport", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ParsePortOption(c.value), c.expected);
  }
}

TEST(OrderSerialDevices, UartsFirstThenAdaptersByNumberAtMostFour) {
  struct Case {
    std::vector<std::string> names;
    std::set<std::string> uarts;
    std::vector<std::string> expected;
  };
  // Numbers are compared as numbers: ttyUSB2 comes before ttyUSB10, which sorting as text would
  // reverse. In the second case four UARTs fill the list and the adapter drops out.
  const Case cases[] = {
      {{"ttyUSB10", "tty0", "ttyACM0", "ttyS1", "ttyUSB2", "ttyS0", "ttyS3"},
       {"ttyS1"},
       {"/dev/ttyS1", "/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0"}},
      {{"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyUSB0"},
       {"ttyS0", "ttyS1", "ttyS2", "ttyS3"},
       {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}},
      // Only the first four UART names count, and only names that are numbered.
      {{"ttyS4", "ttyUSB", "ttyUSBx", "ttyACM1"}, {"ttyS4"}, {"/dev/ttyACM1"}},
      {{"tty1", "ttyS0"}, {}, {}},
  };
  for (const Case& c : cases) {
    // The question whether a name has a real UART behind it is passed in, so the table answers it
    // and not the host.
    const auto hasUart = [&](const std::string& name) { return c.uarts.contains(name); };
    EXPECT_EQ(OrderSerialDevices(c.names, hasUart), c.expected);
  }
}

class NoClock final : public Clock {
 public:
  Microseconds Now() override { return {}; }
  void Pause(std::uint32_t) override {}
  // Asks once and returns at once, so no test can hang on this clock.
  bool WaitFor(const std::function<bool()>& ready, Microseconds) override { return ready(); }
  void Wake() override {}
};

TEST(HostSerialPorts, NamedPortsReplaceTheDetectedOnesAndKeepTheirNumbers) {
  NoClock clock;
  // The index is the port number, so entry 2 becomes port 2. Gaps are not closed up, and Count
  // gives the ports present, not the highest number.
  const std::array<std::string, 5> options = {"", "", "/nonexistent/tty", "", "listen:127.0.0.1:0"};
  const auto ports = HostSerialPorts::Create(options, clock);
  EXPECT_EQ(ports->Count(), 2);
  EXPECT_EQ(ports->Port(1), nullptr);
  EXPECT_EQ(ports->Port(3), nullptr);
  EXPECT_EQ(ports->Port(0), nullptr);
  EXPECT_EQ(ports->Port(5), nullptr);
  ASSERT_NE(dynamic_cast<SerialDevice*>(ports->Port(2)), nullptr);
  auto* listener = dynamic_cast<TcpTransport*>(ports->Port(4));
  ASSERT_NE(listener, nullptr);
  // Nothing is bound before the port is used.
  EXPECT_EQ(listener->BoundPort(), 0);
  listener->Configure();
  // Port 0 asks the system for a free one, so the test cannot collide with a port in use; the real
  // number is known only once bound.
  EXPECT_NE(listener->BoundPort(), 0);
  EXPECT_FALSE(ports->Port(2)->Send('a', 10ms));
}

}  // namespace
}  // namespace astrion
