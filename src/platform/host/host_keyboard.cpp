#include "platform/host/host_keyboard.h"

namespace astrion {

std::uint8_t HostKeyboard::ReadDataPort() {
  HostInput& input = waits_.Input();
  waits_.Front().CheckForEnd();
  const bool fresh = input.WithQueues([](InputQueues& queues) { return queues.HasUnreadPortByte(); });
  if (!fresh) {
    waits_.WaitForInput([](InputQueues& queues) { return queues.HasUnreadPortByte(); },
                        waits_.Now() + kIdlePollWait);
  }
  return input.WithQueues([](InputQueues& queues) { return queues.ReadPort(); });
}

bool HostKeyboard::KeystrokeWaiting() {
  return waits_.Input().WithQueues([](InputQueues& queues) { return queues.HasKeystroke(); });
}

Keystroke HostKeyboard::TakeKeystroke() {
  for (;;) {
    waits_.WaitForInput([](InputQueues& queues) { return queues.HasKeystroke(); }, std::nullopt);
    const auto keystroke = waits_.Input().WithQueues([](InputQueues& queues) { return queues.TakeKeystroke(); });
    if (keystroke) return *keystroke;
  }
}

}  // namespace astrion
