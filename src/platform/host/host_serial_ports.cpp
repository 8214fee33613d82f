/*
 * Turns the --comN values, or the serial devices found in /dev, into transports for COM1 to COM4.
 * Each value is parsed into a PortOption, from which MakeTransport builds a room, TCP or device
 * transport. Detection runs only when no value is given; it filters and orders the names in /dev
 * and keeps the first four. The transports sit in slots 1 to 4, and an empty slot is a port the
 * machine lacks.
 */
#include "platform/host/host_serial_ports.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

#include "platform/host/room_code.h"
#include "platform/host/room_transport.h"
#include "platform/host/serial_device.h"
#include "platform/host/tcp_transport.h"

namespace astrion {

namespace {

constexpr std::string_view kConnectPrefix = "tcp:";
constexpr std::string_view kListenPrefix = "listen:";
constexpr std::string_view kRoomPrefix = "room:";
constexpr std::string_view kDeviceFolder = "/dev/";

std::string Unbracketed(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return std::string(host);
}

// The number after `prefix` in a name like "ttyUSB12", when it is all digits.
std::optional<unsigned> DeviceNumber(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  unsigned number = 0;
  const char* end = digits.data() + digits.size();
  // Both tests are needed: "ttyUSB1x" parses as 1 but stops before the end, and a number too large
  // for unsigned sets the error.
  const auto [last, error] = std::from_chars(digits.data(), end, number);
  if (error != std::errc{} || last != end) return std::nullopt;
  return number;
}

bool HasUart(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
  // becoming the program's controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  serial_struct info{};
  // Linux can list ttyS nodes with no chip behind them; these open but report PORT_UNKNOWN.
  const bool present = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return present;
}

std::unique_ptr<ByteTransport> MakeTransport(const PortOption& option, const std::vector<std::string>& brokers) {
  switch (option.kind) {
    case PortOption::Kind::kRoom:
      if (const auto secret = ParseRoomCode(option.path)) return std::make_unique<RoomTransport>(*secret, brokers);
      break;
    case PortOption::Kind::kConnect:
      return std::make_unique<TcpTransport>(TcpTransport::Role::kConnect, option.host, option.port);
    case PortOption::Kind::kListen:
      return std::make_unique<TcpTransport>(TcpTransport::Role::kListen, option.host, option.port);
    case PortOption::Kind::kDevice:
      break;
  }
  // Reached by devices and by a room code that does not parse; both use option.path.
  return std::make_unique<SerialDevice>(option.path);
}

}  // namespace

PortOption ParsePortOption(std::string_view value) {
  PortOption option;
  // The whole value is kept as the path first, so the early returns below can hand it back as a
  // device.
  option.path = std::string(value);
  if (value.starts_with(kRoomPrefix)) {
    option.kind = PortOption::Kind::kRoom;
    option.path = std::string(value.substr(kRoomPrefix.size()));
    return option;
  }
  const bool connect = value.starts_with(kConnectPrefix);
  const bool listen = value.starts_with(kListenPrefix);
  if (!connect && !listen) return option;
  const std::string_view rest = value.substr(connect ? kConnectPrefix.size() : kListenPrefix.size());
  // The last colon, so that a bracketed IPv6 address may hold colons.
  const std::size_t colon = rest.rfind(':');
  // Connecting needs a host: "tcp:5000" and "tcp::5000" both stay device paths. Listening does
  // not, so "listen:7010" gives port 7010 and an empty host.
  if (connect && (colon == std::string_view::npos || colon == 0)) return option;
  option.kind = connect ? PortOption::Kind::kConnect : PortOption::Kind::kListen;
  option.path.clear();
  if (colon == std::string_view::npos) {
    option.port = std::string(rest);
  } else {
    // For "tcp:[::1]:5000" the last colon splits off port 5000, and "[::1]" becomes "::1".
    option.host = Unbracketed(rest.substr(0, colon));
    option.port = std::string(rest.substr(colon + 1));
  }
  return option;
}

std::vector<std::string> OrderSerialDevices(std::span<const std::string> names,
                                            const std::function<bool(const std::string&)>& hasUart) {
  std::vector<std::string> ordered;
  for (unsigned n = 0; n < kMaxComPorts; ++n) {
    const std::string name = "ttyS" + std::to_string(n);
    // The name is looked up first, so hasUart runs only for ports that are listed.
    if (std::find(names.begin(), names.end(), name) != names.end() && hasUart(name)) {
      ordered.push_back(std::string(kDeviceFolder) + name);
    }
  }
  for (const std::string_view prefix : {std::string_view("ttyUSB"), std::string_view("ttyACM")}) {
    std::vector<std::pair<unsigned, std::string>> numbered;
    for (const std::string& name : names) {
      if (const auto number = DeviceNumber(name, prefix)) numbered.emplace_back(*number, name);
    }
    // Pairs sort by number first, which puts ttyUSB2 before ttyUSB10; sorting the names would not.
    std::sort(numbered.begin(), numbered.end());
    for (const auto& entry : numbered) ordered.push_back(std::string(kDeviceFolder) + entry.second);
  }
  if (ordered.size() > kMaxComPorts) ordered.resize(kMaxComPorts);
  return ordered;
}

std::vector<std::string> DetectSerialDevices() {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code given, a folder that cannot be opened yields no entries instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(kDeviceFolder, error)) {
    names.push_back(entry.path().filename().string());
  }
  return OrderSerialDevices(names, [](const std::string& name) {
    return HasUart(std::string(kDeviceFolder) + name);
  });
}

std::unique_ptr<HostSerialPorts> HostSerialPorts::Create(
    const std::array<std::string, 5>& comOptions, Clock& /*clock*/, const std::vector<std::string>& brokers) {
  return Create(comOptions, brokers);
}

std::unique_ptr<HostSerialPorts> HostSerialPorts::Create(const std::array<std::string, 5>& comOptions,
                                                         const std::vector<std::string>& brokers) {
  auto ports = std::unique_ptr<HostSerialPorts>(new HostSerialPorts());
  // Slot 0 is unused and skipped. One named port turns detection off for all: with only --com2
  // given, COM1, COM3 and COM4 stay empty.
  const bool named = std::any_of(comOptions.begin() + 1, comOptions.end(),
                                 [](const std::string& value) { return !value.empty(); });
  if (named) {
    for (std::size_t n = 1; n <= kMaxComPorts; ++n) {
      if (!comOptions[n].empty()) ports->ports_[n] = MakeTransport(ParsePortOption(comOptions[n]), brokers);
    }
  } else {
    std::size_t n = 1;
    for (const std::string& path : DetectSerialDevices()) {
      // Cannot run past slot 4, since detection returns at most kMaxComPorts paths.
      ports->ports_[n++] = std::make_unique<SerialDevice>(path);
    }
  }
  return ports;
}

// Needs the same comOptions that Create was given, because the message quotes the value by port
// number. Ports bound before the failing one are not released here.
std::string HostSerialPorts::ListenAtStart(const std::array<std::string, 5>& comOptions) {
  for (std::size_t n = 1; n <= kMaxComPorts; ++n) {
    // Null for an empty slot as well as for a transport that is not TCP.
    auto* tcp = dynamic_cast<TcpTransport*>(ports_[n].get());
    if (tcp == nullptr) continue;
    if (const std::string problem = tcp->ListenNow(); !problem.empty()) {
      return "--com" + std::to_string(n) + " " + comOptions[n] + ": the port cannot be listened on (" + problem + ")";
    }
  }
  return {};
}

// Counts filled slots, which is not the highest port number: with only COM2 present it returns 1,
// and Port(1) is null.
int HostSerialPorts::Count() {
  return static_cast<int>(
      std::count_if(ports_.begin(), ports_.end(), [](const auto& port) { return port != nullptr; }));
}

// The range is tested before the cast, which would turn a negative number into a huge index. The
// object keeps ownership of the transport.
ByteTransport* HostSerialPorts::Port(int number) {
  if (number < 1 || number > kMaxComPorts) return nullptr;
  return ports_[static_cast<std::size_t>(number)].get();
}

}  // namespace astrion
