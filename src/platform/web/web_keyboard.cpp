/*
 * Serves port bytes and keystrokes from the session's queues. When they are empty a port read
 * waits a limited time and TakeKeystroke as long as it takes, while KeystrokeWaiting answers at
 * once.
 */
#include "platform/web/web_keyboard.h"

#include "platform/web/page_bridge.h"

namespace astrion {

std::uint8_t WebKeyboard::ReadDataPort() {
  InputQueues& queues = session_.Queues();
  if (!queues.HasUnreadPortByte()) {
    session_.WaitUntil([&] { return queues.HasUnreadPortByte(); }, page::NowMs() + kIdlePollWaitMs);
  }
  // Also reached when the wait ran out with nothing new.
  return queues.ReadPort();
}

bool WebKeyboard::KeystrokeWaiting() { return session_.Queues().HasKeystroke(); }

Keystroke WebKeyboard::TakeKeystroke() {
  InputQueues& queues = session_.Queues();
  for (;;) {
    session_.WaitUntil([&] { return queues.HasKeystroke(); }, std::nullopt);
    if (const auto keystroke = queues.TakeKeystroke()) return *keystroke;
  }
}

}  // namespace astrion
