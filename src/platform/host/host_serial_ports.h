// The machine's COM1..COM4 on the host: the devices or TCP endpoints named on
// the command line, or else the host's own serial devices.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace astrion {

inline constexpr int kMaxComPorts = 4;

// Exit status when a listening port cannot be had at start (EX_TEMPFAIL of
// sysexits.h: another program holds it, most often).
inline constexpr int kListenFailedExitStatus = 75;

// What one --comN value names.
struct PortOption {
  enum class Kind { kDevice, kConnect, kListen, kRoom };
  Kind kind = Kind::kDevice;
  std::string path;  // kDevice; kRoom: the code as given
  std::string host;  // kConnect, kListen (empty: every interface); without brackets
  std::string port;  // kConnect, kListen

  bool operator==(const PortOption&) const = default;
};

// "tcp:HOST:PORT", "listen:[ADDR:]PORT", "room:CODE" or a device path. An IPv6 address
// goes in brackets ("tcp:[::1]:5000"). The syntax is checked beforehand; a
// value that does not fit is taken as a device path.
PortOption ParsePortOption(std::string_view value);

// Orders device names of /dev as COM ports: ttyS0..ttyS3 for which `hasUart`
// holds, then ttyUSB<n> and ttyACM<n> by number; at most four paths.
std::vector<std::string> OrderSerialDevices(std::span<const std::string> names,
                                            const std::function<bool(const std::string&)>& hasUart);
// The host's serial devices in COM order.
std::vector<std::string> DetectSerialDevices();

class HostSerialPorts final : public SerialPorts {
 public:
  // comOptions[1..4]: the --comN values ("" = not given). With none given, the
  // host's serial devices are detected. Nothing is opened or bound here.
  // `brokers`: the --broker URLs that rooms use (none: the defaults).
  static std::unique_ptr<HostSerialPorts> Create(const std::array<std::string, 5>& comOptions,
                                                 Clock& clock, const std::vector<std::string>& brokers = {});

  // The same, before a clock exists: Create does not use it.
  static std::unique_ptr<HostSerialPorts> Create(const std::array<std::string, 5>& comOptions,
                                                 const std::vector<std::string>& brokers);

  // Binds every listening port now, so that a port another program holds is
  // known at start. Empty when all are bound, else one line naming the
  // first that is not ("--com1 listen:7010: ...").
  std::string ListenAtStart(const std::array<std::string, 5>& comOptions);

  int Count() override;
  ByteTransport* Port(int number) override;

 private:
  std::array<std::unique_ptr<ByteTransport>, kMaxComPorts + 1> ports_;  // index 1..4
};

}  // namespace astrion
