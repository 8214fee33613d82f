/*
 * Turns an HTTP upgrade request into the server's 101 answer, then cuts client frames out of a
 * receive buffer and builds server frames. No state is kept between calls: the caller owns the
 * buffer, and the bytes of an unfinished frame stay in it for the next call. Both frame functions
 * use one length coding: seven bits, or 126 or 127 followed by 2 or 8 big-endian bytes.
 */
#include "web_socket_frames.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>

namespace astrion::e2e {

namespace {

constexpr std::size_t kLargestFrame = 1 << 16;

// The value of header `name` (any case) in an HTTP request, or "".
std::string HeaderValue(std::string_view request, std::string_view name) {
  // Starting at the first line break keeps the request line from being taken for a header. The
  // first match wins; a missing header and an empty value both give "".
  std::size_t at = request.find("\r\n");
  while (at != std::string_view::npos && at + 2 < request.size()) {
    const std::size_t begin = at + 2;
    const std::size_t end = request.find("\r\n", begin);
    const std::string_view line = request.substr(begin, end == std::string_view::npos ? end : end - begin);
    const std::size_t colon = line.find(':');
    // The colon's place proves the line is long enough for the comparison.
    if (colon == name.size() &&
        std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
      return std::string(value);
    }
    at = end;
  }
  return {};
}

}  // namespace

std::string WebSocketAnswer(std::string_view request) {
  const std::string key = HeaderValue(request, "Sec-WebSocket-Key");
  if (key.empty()) return {};
  const std::string keyed = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(keyed.data()), keyed.size(), digest);
  // 20 digest bytes become 4 * 7 = 28 Base64 characters; the last byte holds the NUL that
  // EVP_EncodeBlock appends and the string below relies on.
  unsigned char accept[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
  EVP_EncodeBlock(accept, digest, SHA_DIGEST_LENGTH);
  std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Accept: " + std::string(reinterpret_cast<const char*>(accept)) + "\r\n";
  // A browser that asked for MQTT's subprotocol wants it named back.
  if (!HeaderValue(request, "Sec-WebSocket-Protocol").empty()) answer += "Sec-WebSocket-Protocol: mqtt\r\n";
  return answer + "\r\n";
}

std::optional<WebSocketFrame> TakeWebSocketFrame(std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const bool masked = (bytes[1] & 0x80) != 0;
  std::size_t length = bytes[1] & 0x7f;
  std::size_t at = 2;
  if (length >= 126) {
    const std::size_t digits = length == 126 ? 2 : 8;
    if (bytes.size() < at + digits) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      // Already too large: more shifts could only push high bits out and make the length look
      // small again.
      if (length > kLargestFrame) break;
      length = length << 8 | bytes[at + i];
    }
    at += digits;
  }
  // Decided before the payload has arrived. Nothing is erased, so another call on the same bytes
  // gives the close again.
  if (!masked || length > kLargestFrame) return WebSocketFrame{kWebSocketClose, {}};
  if (bytes.size() < at + 4 + length) return std::nullopt;
  const std::uint8_t* mask = bytes.data() + at;
  at += 4;
  WebSocketFrame frame{bytes[0] & 0x0f, {}};
  frame.payload.resize(length);
  for (std::size_t i = 0; i < length; ++i) frame.payload[i] = static_cast<std::uint8_t>(bytes[at + i] ^ mask[i % 4]);
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
  return frame;
}

std::vector<std::uint8_t> WebSocketFrameOf(int opcode, const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(0x80 | opcode)};
  const std::size_t length = payload.size();
  if (length < 126) {
    frame.push_back(static_cast<std::uint8_t>(length));
  } else {
    // A payload of 300 bytes is announced as 126, 0x01, 0x2C; from 65536 on it takes eight bytes.
    const int digits = length <= 0xffff ? 2 : 8;
    frame.push_back(digits == 2 ? 126 : 127);
    for (int i = digits - 1; i >= 0; --i) frame.push_back(static_cast<std::uint8_t>(length >> (8 * i) & 0xff));
  }
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

}  // namespace astrion::e2e
