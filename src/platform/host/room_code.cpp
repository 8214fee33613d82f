#include "platform/host/room_code.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace astrion {

std::string RoomCodeText(const RoomSecret& secret) {
  std::string text;
  for (const std::uint8_t byte : secret) {
    if (!text.empty()) text += '-';
    text += kRoomWords[byte];
  }
  return text;
}

std::optional<RoomSecret> ParseRoomCode(std::string_view typed) {
  std::string letters;
  for (const char c : typed) {
    if (c >= 'A' && c <= 'Z') letters += static_cast<char>(c - 'A' + 'a');
    else if (c >= 'a' && c <= 'z') letters += c;
  }
  RoomSecret secret{};
  std::string_view rest = letters;
  for (std::uint8_t& byte : secret) {
    bool found = false;
    for (std::size_t i = 0; i < kRoomWords.size() && !found; ++i) {
      if (rest.starts_with(kRoomWords[i])) {
        byte = static_cast<std::uint8_t>(i);
        rest.remove_prefix(kRoomWords[i].size());
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  if (!rest.empty()) return std::nullopt;
  return secret;
}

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
