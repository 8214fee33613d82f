// The random half of room codes: from the system's random source.
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#include "platform/host/room_code.h"

namespace astrion {

RoomSecret FreshRoomSecret() {
  RoomSecret secret{};
  std::size_t filled = 0;
  while (filled < secret.size()) {
    const ssize_t got = ::getrandom(secret.data() + filled, secret.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::runtime_error("the system's random source is not available");
    filled += static_cast<std::size_t>(got);
  }
  return secret;
}

}  // namespace astrion
