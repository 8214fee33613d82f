#include "platform/host/input_queues.h"

#include <array>

#include "platform/scan_codes.h"

namespace astrion {

namespace {

// The key reader's rule: a byte at least 128 above the last make code
// reports that key (a last byte of 0 reports nothing).
bool Reports(std::uint8_t last, std::uint8_t byte) {
  return last != 0 && unsigned{byte} >= unsigned{last} + scan::kBreakBit;
}

}  // namespace

void InputQueues::PushCode(std::uint8_t code, KeyboardKey key, KeyAction action) {
  // Whatever follows the prefix reports nothing, so it matters only where it
  // would report the last byte and the code itself would not, or the reverse.
  const std::uint8_t previous = Previous();
  if (key.extended && Reports(previous, scan::kExtendedPrefix) != Reports(previous, code)) {
    port_.Push({scan::kExtendedPrefix, key, action, keyEvents_});
  }
  port_.Push({code, key, action, keyEvents_});
}

bool InputQueues::IsAutorepeat(KeyboardKey key, Microseconds at) const {
  // Only while the previous tap's release still waits to be read: a loop that
  // keeps up sees every repeat, as on the PC.
  const Microseconds gap = at - lastTapAt_;
  return lastTap_ && *lastTap_ == key && gap > kShortestAutorepeatGap && gap < kLongestAutorepeatGap && !port_.Empty() &&
         port_.Back().key == key && port_.Back().action == KeyAction::kTap;
}

void InputQueues::KeyEvent(KeyAction action, KeyboardKey key, Microseconds at) {
  if (key.make == 0) return;
  ++keyEvents_;
  const auto breakCode = static_cast<std::uint8_t>(key.make | scan::kBreakBit);
  // Room for a make and a break code, each with its prefix.
  if (port_.Room() < 4) return;
  switch (action) {
    case KeyAction::kTap:
      if (IsAutorepeat(key, at)) {
        lastTapAt_ = at;
        return;
      }
      lastTap_ = key;
      lastTapAt_ = at;
      PushCode(key.make, key, action);
      PushCode(breakCode, key, action);
      return;
    case KeyAction::kPress:
      lastTap_.reset();
      PushCode(key.make, key, action);
      return;
    case KeyAction::kRepeat:
      // A repeat the reader is not ready for would only pile up; and the
      // make code again after itself says nothing.
      if (!port_.Empty() || (!key.extended && shown_ == key.make)) return;
      PushCode(key.make, key, action);
      return;
    case KeyAction::kRelease:
      lastTap_.reset();
      // The key's repeats not yet read are over: the release acts next.
      while (!port_.Empty() && port_.Back().key == key && port_.Back().action == KeyAction::kRepeat) {
        port_.PopBack();
      }
      PushCode(breakCode, key, action);
      return;
  }
}

void InputQueues::HeldKeysLost() {
  // Below every make code + 128, and itself 128 or more.
  constexpr std::uint8_t kReportsNothing = scan::kBreakBit;
  lastTap_.reset();
  port_.Filter([&](std::size_t i) { return port_.At(i).action != KeyAction::kRepeat; });
  if (Previous() >= scan::kBreakBit || port_.Room() == 0) return;
  ++keyEvents_;
  port_.Push({kReportsNothing, KeyboardKey{}, KeyAction::kRelease, keyEvents_});
}

void InputQueues::Key(Keystroke keystroke) {
  if (keystrokes_.Full()) return;
  keystrokes_.Push({keystroke, keyEvents_});
}

std::uint8_t InputQueues::ReadPort() {
  if (!port_.Empty()) shown_ = port_.Pop().byte;
  return shown_;
}

std::optional<Keystroke> InputQueues::TakeKeystroke() {
  if (keystrokes_.Empty()) return std::nullopt;
  return keystrokes_.Pop().keystroke;
}

std::optional<Keystroke> InputQueues::TakeTypedKeystroke() {
  if (keystrokes_.Empty()) return std::nullopt;
  const QueuedKeystroke taken = keystrokes_.Pop();
  port_.Filter([&](std::size_t i) { return port_.At(i).event > taken.event; });
  return taken.keystroke;
}

bool InputQueues::TakeEscapeRelease(std::uint64_t after) {
  constexpr auto kEscapeBreak = static_cast<std::uint8_t>(scan::kEsc | scan::kBreakBit);
  for (std::size_t i = 0; i < port_.Size(); ++i) {
    if (port_.At(i).byte != kEscapeBreak || port_.At(i).event <= after) continue;
    for (std::size_t taken = 0; taken <= i; ++taken) shown_ = port_.Pop().byte;
    keystrokes_.Clear();
    return true;
  }
  return false;
}

void InputQueues::ForgetPause(std::uint64_t from, std::uint64_t to) {
  std::array<bool, kPortCapacity> drop{};
  const auto within = [&](std::uint64_t event) { return event > from && event <= to; };
  for (std::size_t i = 0; i < port_.Size(); ++i) {
    const PortEntry& entry = port_.At(i);
    if (!within(entry.event)) continue;
    if (entry.action == KeyAction::kTap || entry.action == KeyAction::kRepeat) drop[i] = true;
    if (entry.action != KeyAction::kPress) continue;
    // A press released within the pause: both go, and the repeats between.
    for (std::size_t j = i + 1; j < port_.Size(); ++j) {
      const PortEntry& later = port_.At(j);
      if (later.key != entry.key) continue;
      if (later.action == KeyAction::kPress) break;
      if (later.action == KeyAction::kRelease) {
        if (!within(later.event)) break;
        for (std::size_t k = i; k <= j; ++k) {
          if (port_.At(k).key == entry.key) drop[k] = true;
        }
        break;
      }
    }
  }
  port_.Filter([&](std::size_t i) { return !drop[i]; });
}

}  // namespace astrion
