// The sealing of room frames: keys from the room code by HKDF-SHA-256, and
// AES-256-GCM with the frame's header as associated data.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace astrion {

using RoomKey = std::array<std::uint8_t, 32>;
using SessionId = std::array<std::uint8_t, 16>;
using GcmNonce = std::array<std::uint8_t, 12>;
inline constexpr std::size_t kGcmTagSize = 16;

// HKDF-SHA-256 (RFC 5869), both halves.
RoomKey HkdfExtract(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm);
std::vector<std::uint8_t> HkdfExpand(const RoomKey& prk, std::span<const std::uint8_t> info,
                                     std::size_t length);

// What both players derive from the canonical code.
struct RoomSecrets {
  explicit RoomSecrets(std::string_view canonicalCode);

  std::string topic;  // "astrion/" + 32 hex digits
  RoomKey HelloKey(const SessionId& sender) const;
  RoomKey DataKey(const SessionId& from, const SessionId& to) const;

 private:
  RoomKey prk_{};
};

// Ciphertext followed by the tag.
std::vector<std::uint8_t> SealGcm(const RoomKey& key, const GcmNonce& nonce,
                                  std::span<const std::uint8_t> aad,
                                  std::span<const std::uint8_t> plaintext);
// False, and `plaintext` empty, when the tag does not verify.
bool OpenGcm(const RoomKey& key, const GcmNonce& nonce, std::span<const std::uint8_t> aad,
             std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plaintext);

}  // namespace astrion
