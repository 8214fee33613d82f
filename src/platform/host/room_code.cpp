/*
 * Turns a room secret into words and back: each byte is a word's index in kRoomWords, and reading
 * reduces the typed code to lowercase letters, then takes one word off the front for each byte.
 */
#include "platform/host/room_code.h"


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
  // Letters left over, such as a ninth word, make the whole code invalid.
  if (!rest.empty()) return std::nullopt;
  return secret;
}

}  // namespace astrion
