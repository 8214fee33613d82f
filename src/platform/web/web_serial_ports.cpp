#include "platform/web/web_serial_ports.h"

#include <emscripten.h>

#include <optional>
#include <string>

#include "platform/host/room_code.h"

// Implemented by the page's room (room_port.js), on Module.astrionRoom.
EM_JS(void, astrion_room_attach, (astrion::PageRoomPort* port), { Module.astrionRoom.attach(port); });
EM_JS(void, astrion_room_configure, (), { Module.astrionRoom.configure(); });
EM_JS(void, astrion_room_open, (), { Module.astrionRoom.open(); });
EM_JS(void, astrion_room_close, (), { Module.astrionRoom.close(); });
EM_JS(int, astrion_room_send, (int byte), { return Module.astrionRoom.send(byte) ? 1 : 0; });

namespace astrion {

PageRoomPort::PageRoomPort() { astrion_room_attach(this); }
PageRoomPort::~PageRoomPort() { astrion_room_attach(nullptr); }

void PageRoomPort::Configure() { astrion_room_configure(); }

void PageRoomPort::StartReceiving(std::function<void(std::uint8_t)> onByte) {
  onByte_ = std::move(onByte);
  astrion_room_open();
}

void PageRoomPort::StopReceiving() {
  astrion_room_close();
  onByte_ = nullptr;
}

// The page never blocks: a full queue (4096 bytes waiting for the peer) is a
// line that did not take the byte.
bool PageRoomPort::Send(std::uint8_t byte, Microseconds) { return astrion_room_send(byte) != 0; }

void PageRoomPort::Receive(const std::uint8_t* bytes, int count) {
  if (!onByte_ || bytes == nullptr) return;
  for (int i = 0; i < count; ++i) onByte_(bytes[i]);
}

}  // namespace astrion

namespace {

// Copies `text` with its terminating zero into the script's buffer; the
// length, or 0 when it does not fit.
int CopyOut(const std::string& text, char* out, int size) {
  if (out == nullptr || size <= 0 || text.size() >= static_cast<std::size_t>(size)) return 0;
  text.copy(out, text.size());
  out[text.size()] = '\0';
  return static_cast<int>(text.size());
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void astrion_room_receive(astrion::PageRoomPort* port, const std::uint8_t* bytes, int count) {
  if (port != nullptr) port->Receive(bytes, count);
}

// The canonical form of a typed code into `out`; 0 when it is not a code.
// The word list stays in one place, shared with the native side.
EMSCRIPTEN_KEEPALIVE int astrion_room_canonical(const char* typed, char* out, int size) {
  const std::optional<astrion::RoomSecret> secret = astrion::ParseRoomCode(typed == nullptr ? "" : typed);
  return secret ? CopyOut(astrion::RoomCodeText(*secret), out, size) : 0;
}

// The code of 8 bytes from the page's random source, into `out`.
EMSCRIPTEN_KEEPALIVE int astrion_room_code_of(const std::uint8_t* bytes, char* out, int size) {
  astrion::RoomSecret secret{};
  for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = bytes[i];
  return CopyOut(astrion::RoomCodeText(secret), out, size);
}

}  // extern "C"
