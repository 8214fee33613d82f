#include "platform/web/web_session.h"

#include <algorithm>

#include "platform/web/page_bridge.h"
#include "platform/web/web_key_codes.h"

namespace astrion {

namespace {
std::size_t HeldIndex(const PcKey& key) { return key.make + (key.extended ? 256U : 0U); }
}  // namespace

void WebSession::Key(std::string_view code, KeyEvent event, char32_t text) {
  const auto found = web_keys::KeyOfCode(code);
  if (!found) return;
  const PcKey key = web_keys::WithText(*found, text);
  const auto send = [&](std::uint8_t byte) {
    if (key.extended) queues_.PortByte(scan::kExtendedPrefix);
    queues_.PortByte(byte);
  };
  bool& held = held_[HeldIndex(key)];
  if (event == KeyEvent::kRelease) {
    // A release without its press (held before the page had the keyboard)
    // is still the key's release.
    held = false;
    send(static_cast<std::uint8_t>(key.make | scan::kBreakBit));
    return;
  }
  held = true;
  // A held key repeats its make code (typematic) and its keystroke.
  send(key.make);
  if (key.character != 0) queues_.Key(Keystroke{key.keystrokeScan, key.character});
}

void WebSession::ReleaseHeldKeys() {
  for (std::size_t index = 0; index < held_.size(); ++index) {
    if (!held_[index]) continue;
    held_[index] = false;
    if (index >= 256) queues_.PortByte(scan::kExtendedPrefix);
    queues_.PortByte(static_cast<std::uint8_t>((index & 0xFFU) | scan::kBreakBit));
  }
}

void WebSession::Present() { presenter_.Present(page::NowMs()); }

bool WebSession::WaitUntil(const std::function<bool()>& ready, std::optional<double> deadlineMs) {
  for (;;) {
    presenter_.Present(page::NowMs());
    if (ready()) return true;
    // Measured after presenting, so that drawing does not lengthen a pause.
    const double now = page::NowMs();
    if (deadlineMs && now >= *deadlineMs) return false;
    // Wake for the next blink phase as well, which the presenter shows.
    double until = presenter_.NextChangeMs(now);
    if (deadlineMs) until = std::min(until, *deadlineMs);
    page::WaitForEvent(std::max(0.0, until - now));
  }
}

}  // namespace astrion
