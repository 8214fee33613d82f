/*
 * Feeds the page's key events into the input queues and gives the host its time, drawing and
 * sleep. Key records in held_ which keys are down, so that ReleaseHeldKeys can send releases for
 * them later. Event times and blink times both count microseconds from startMs_, so they can be
 * compared directly.
 */
#include "platform/web/web_front_end.h"

#include <algorithm>
#include <cmath>

#include "platform/web/page_bridge.h"
#include "platform/web/web_key_codes.h"

namespace astrion {

namespace {

// A plain and an extended key can share a make code, so extended ones take the upper half: make 28
// is index 28 plain and 284 extended.
std::size_t HeldIndex(const KeyboardKey& key) { return key.make + (key.extended ? 256U : 0U); }

// Longer than any wait of the game; a page's timer takes at most 2^31 - 1 ms.
constexpr double kLongestSleepMs = 24.0 * 3600 * 1000;

}  // namespace

// The presenter is built from startMs_, so startMs_ has to be declared before it in the class.
WebFrontEnd::WebFrontEnd(const VideoMemory& screen, HostInput& input)
    : screen_(screen), input_(input), startMs_(page::NowMs()), presenter_(screen, startMs_) {}

void WebFrontEnd::Key(std::string_view code, KeyEvent event, char32_t text) {
  const auto found = web_keys::KeyOfCode(code);
  if (!found) return;
  const pc_keys::KeyPress press = web_keys::PressWithText(*found, text);
  held_[HeldIndex(press.port)] = event != KeyEvent::kRelease;
  // A release also for a key held before the page had the keyboard; a held
  // key's repeats are the PC's typematic repeats, keystrokes included.
  const KeyAction action = event == KeyEvent::kPress    ? KeyAction::kPress
                           : event == KeyEvent::kRepeat ? KeyAction::kRepeat
                                                        : KeyAction::kRelease;
  const Microseconds at = Now();
  input_.Deliver([&](InputQueues& queues) { queues.Deliver(action, press, at); });
}

void WebFrontEnd::ReleaseHeldKeys() {
  const Microseconds at = Now();
  input_.Deliver([&](InputQueues& queues) {
    for (std::size_t index = 0; index < held_.size(); ++index) {
      if (!held_[index]) continue;
      held_[index] = false;
      // Undoes HeldIndex: 284 gives make 28 with the extended flag.
      queues.KeyEvent(KeyAction::kRelease, KeyboardKey{static_cast<std::uint8_t>(index & 0xFFU), index >= 256}, at);
    }
  });
}

Microseconds WebFrontEnd::Now() {
  return Microseconds{static_cast<Microseconds::rep>(std::floor((page::NowMs() - startMs_) * 1000.0))};
}

void WebFrontEnd::Present() { presenter_.Present(page::NowMs()); }

std::optional<Microseconds> WebFrontEnd::NextBlinkFlip() {
  const double next = presenter_.NextChangeMs(page::NowMs());
  if (std::isinf(next)) return std::nullopt;
  // Rounded up where Now rounds down: a flip at 10.0004 ms becomes 10001, so once Now reaches it
  // the flip is due.
  return Microseconds{static_cast<Microseconds::rep>(std::ceil((next - startMs_) * 1000.0))};
}

void WebFrontEnd::Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) {
  // An event since `seen` was read is already waiting to be handled; sleeping now could leave it
  // lying until the next one.
  if (input_.Events() != seen) return;
  double ms = kLongestSleepMs;
  // A deadline already past gives a wait of 0 ms, which still lets the page have its turn.
  if (deadline) ms = std::max(0.0, static_cast<double>((*deadline - Now()).count()) / 1000.0);
  page::WaitForEvent(std::min(ms, kLongestSleepMs));
}

}  // namespace astrion
