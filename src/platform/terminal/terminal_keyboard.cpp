/*
 * Serves port reads and keystrokes from the session's queues, which are touched only inside the
 * session's calls.
 */
#include "platform/terminal/terminal_keyboard.h"

namespace astrion {

std::uint8_t TerminalKeyboard::ReadDataPort() {
  // Checked on each read, so that a loop polling only the port still notices a signal to end.
  session_.CheckForEnd();
  const bool fresh = session_.WithQueues([](InputQueues& queues) { return queues.HasUnreadPortByte(); });
  if (!fresh) {
    // The result is not looked at: with or without a new byte, the port is read below.
    session_.WaitForInput([](InputQueues& queues) { return queues.HasUnreadPortByte(); },
                          std::chrono::steady_clock::now() + kIdlePollWait);
  }
  return session_.WithQueues([](InputQueues& queues) { return queues.ReadPort(); });
}

bool TerminalKeyboard::KeystrokeWaiting() {
  return session_.WithQueues([](InputQueues& queues) { return queues.HasKeystroke(); });
}

Keystroke TerminalKeyboard::TakeKeystroke() {
  for (;;) {
    session_.WaitForInput([](InputQueues& queues) { return queues.HasKeystroke(); }, std::nullopt);
    const auto keystroke = session_.WithQueues([](InputQueues& queues) { return queues.TakeKeystroke(); });
    // Waiting and taking are separate steps; if nothing is there to take, wait again.
    if (keystroke) return *keystroke;
  }
}

}  // namespace astrion
