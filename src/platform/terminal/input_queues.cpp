/*
 * Port bytes and keystrokes queue separately, but taking a keystroke also empties the port queue,
 * leaving its newest byte to be read.
 */
#include "platform/terminal/input_queues.h"

namespace astrion {

void InputQueues::PortByte(std::uint8_t byte) {
  // When full, the oldest byte gives way, whereas Key drops the newcomer.
  if (port_.Full()) port_.Pop();
  port_.Push(byte);
}

void InputQueues::Key(Keystroke keystroke) {
  if (!keystrokes_.Full()) keystrokes_.Push(keystroke);
}

std::uint8_t InputQueues::ReadPort() {
  // With nothing queued, reads repeat the last byte shown.
  if (!port_.Empty()) shown_ = port_.Pop();
  return shown_;
}

void InputQueues::SettlePort() {
  if (port_.Empty()) return;
  shown_ = port_.Back();
  port_.Clear();
}

std::optional<Keystroke> InputQueues::TakeKeystroke() {
  if (keystrokes_.Empty()) return std::nullopt;
  SettlePort();
  return keystrokes_.Pop();
}

}  // namespace astrion
