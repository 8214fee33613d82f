#include "platform/host/room_check.h"

#include <chrono>

#include "platform/host/room_code.h"
#include "platform/host/room_transport.h"

namespace astrion {

namespace {

constexpr std::string_view kRoomPrefix = "room:";
// Long enough for a broker across the world and a TLS handshake.
constexpr std::chrono::milliseconds kConnectTimeout{8000};
// Two players in a game answer a hello within a round trip or two.
constexpr std::chrono::milliseconds kLookForPlayers{1000};

}  // namespace

std::string CheckRoomPorts(const CommandLine& options) {
  for (const std::string& value : options.comOptions) {
    if (!value.starts_with(kRoomPrefix)) continue;
    const auto secret = ParseRoomCode(std::string_view(value).substr(kRoomPrefix.size()));
    if (!secret) continue;  // the command line said so already
    RoomTransport room(*secret, options.brokers);
    if (std::string problem = room.CheckBeforeStart(kConnectTimeout, kLookForPlayers); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

}  // namespace astrion
