// The server's side of WebSocket (RFC 6455), as much as a test broker needs
// to serve the page: the answer to the upgrade and binary frames both ways.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace astrion::e2e {

// The 101 answer to a whole upgrade request, or "" when it is none.
std::string WebSocketAnswer(std::string_view request);

struct WebSocketFrame {
  int opcode = 0;  // 0 continuation, 1 text, 2 binary, 8 close, 9 ping, 10 pong
  std::vector<std::uint8_t> payload;
};
constexpr int kWebSocketClose = 8, kWebSocketPing = 9, kWebSocketPong = 10;

// The next whole frame at the front of `bytes`, unmasked and taken out of
// it; nothing while it is incomplete. A frame a client may not send
// (unmasked, or larger than a test ever needs) comes back as a close.
std::optional<WebSocketFrame> TakeWebSocketFrame(std::vector<std::uint8_t>& bytes);

// One final frame from the server: unmasked, as servers send.
std::vector<std::uint8_t> WebSocketFrameOf(int opcode, const std::vector<std::uint8_t>& payload);

}  // namespace astrion::e2e
