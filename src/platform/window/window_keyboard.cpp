/*
 * Serves the game's keyboard reads from the session's queues: port bytes by polling, keystrokes by
 * waiting.
 */
#include "platform/window/window_keyboard.h"

namespace astrion::window {

std::uint8_t WindowKeyboard::ReadDataPort() {
  // Window events are taken in first, so that a close among them is acted on by the check that
  // follows.
  session_.Pump();
  session_.CheckForEnd();
  session_.Present();
  const bool fresh = session_.WithQueues([](InputQueues& queues) { return queues.HasUnreadPortByte(); });
  if (!fresh) {
    session_.WaitForInput([](InputQueues& queues) { return queues.HasUnreadPortByte(); },
                          std::chrono::steady_clock::now() + kIdlePollWait);
  }
  // Reads the port even when the short wait brought nothing, so a poll does not block for a key.
  return session_.WithQueues([](InputQueues& queues) { return queues.ReadPort(); });
}

bool WindowKeyboard::KeystrokeWaiting() {
  return session_.WithQueues([](InputQueues& queues) { return queues.HasKeystroke(); });
}

Keystroke WindowKeyboard::TakeKeystroke() {
  // Waiting and taking are separate steps, so an empty take goes back to waiting.
  for (;;) {
    session_.WaitForInput([](InputQueues& queues) { return queues.HasKeystroke(); }, std::nullopt);
    const auto keystroke = session_.WithQueues([](InputQueues& queues) { return queues.TakeKeystroke(); });
    if (keystroke) return *keystroke;
  }
}

}  // namespace astrion::window
