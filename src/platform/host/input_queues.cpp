#include "platform/host/input_queues.h"

namespace astrion {

void InputQueues::PortByte(std::uint8_t byte) {
  if (port_.Full()) {
    port_.Pop();
    ++portTaken_;
  }
  port_.Push(byte);
  ++portPushed_;
}

void InputQueues::Key(Keystroke keystroke) {
  if (keystrokes_.Full()) return;
  keystrokes_.Push(keystroke);
  keystrokeAt_.Push(portPushed_);
}

std::uint8_t InputQueues::ReadPort() {
  if (!port_.Empty()) {
    shown_ = port_.Pop();
    ++portTaken_;
  }
  return shown_;
}

void InputQueues::SettlePort() {
  if (port_.Empty()) return;
  shown_ = port_.Back();
  portTaken_ += port_.Size();
  port_.Clear();
}

std::optional<Keystroke> InputQueues::TakeKeystroke() {
  if (keystrokes_.Empty()) return std::nullopt;
  // Up to the key's make code, which stays queued: the key reader empties
  // the keystroke buffer at every poll and must still see that make code.
  const std::uint64_t makeAt = keystrokeAt_.Pop();
  while (portTaken_ + 1 < makeAt && !port_.Empty()) {
    shown_ = port_.Pop();
    ++portTaken_;
  }
  return keystrokes_.Pop();
}

}  // namespace astrion
