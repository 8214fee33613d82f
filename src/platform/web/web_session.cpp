/*
 * Runs the game's clock, keys, picture and sleeps on the page's timer and events. Page times are
 * milliseconds and the game's are microseconds since the session began, so the conversions here
 * must keep to the one start time the presenter also gets. Key events turn into PC key presses on
 * their way to the host's queues.
 */
#include "platform/web/web_session.h"

#include <algorithm>
#include <cmath>

#include "platform/web/page_bridge.h"
#include "platform/web/web_key_codes.h"

namespace astrion {

namespace {

// Longer than any wait of the game; a page's timer takes at most 2^31 - 1 ms.
constexpr double kLongestSleepMs = 24.0 * 3600 * 1000;

}  // namespace

WebSession::WebSession(const VideoMemory& screen)
    : screen_(screen), input_(Input()), startMs_(page::NowMs()), presenter_(screen, startMs_) {}

void WebSession::Key(std::string_view code, KeyEvent event, char32_t text) {
  const auto found = web_keys::KeyOfCode(code);
  if (!found) return;
  const pc_keys::KeyPress press = web_keys::PressWithText(*found, text);
  // A held key's repeats are the PC's typematic repeats, keystrokes included.
  const KeyAction action = event == KeyEvent::kPress    ? KeyAction::kPress
                           : event == KeyEvent::kRepeat ? KeyAction::kRepeat
                                                        : KeyAction::kRelease;
  const Microseconds at = Now();
  input_.Deliver([&](InputQueues& queues) {
    // A key without a port code skips the record of held keys and can still type; an event the
    // record refuses types nothing.
    if (press.port.make != scan::kNone && !pressed_.KeyEvent(action, press.port, at, queues)) return;
    if (action != KeyAction::kRelease && press.keystroke.character != 0) queues.Key(press.keystroke);
  });
}

void WebSession::ForgetHeldKeys() {
  input_.Deliver([&](InputQueues& queues) { pressed_.ForgetAll(queues); });
}

Microseconds WebSession::Now() {
  return Microseconds{static_cast<Microseconds::rep>(std::floor((page::NowMs() - startMs_) * 1000.0))};
}

void WebSession::Present() { presenter_.Present(page::NowMs()); }

std::optional<Microseconds> WebSession::NextBlinkFlip() {
  const double next = presenter_.NextChangeMs(page::NowMs());
  if (std::isinf(next)) return std::nullopt;
  // Rounded up, so that a sleep until then does not end before the flip: 100.0004 ms after the
  // start gives 100001 microseconds.
  return Microseconds{static_cast<Microseconds::rep>(std::ceil((next - startMs_) * 1000.0))};
}

void WebSession::Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) {
  // An event since the caller took its count `seen` cancels the sleep, so that the caller looks
  // again.
  if (input_.Events() != seen) return;
  double ms = kLongestSleepMs;
  // A deadline already past gives 0, not a negative wait.
  if (deadline) ms = std::max(0.0, static_cast<double>((*deadline - Now()).count()) / 1000.0);
  page::WaitForEvent(std::min(ms, kLongestSleepMs));
}

}  // namespace astrion
