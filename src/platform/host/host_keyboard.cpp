/*
 * Feeds the game's port polls and keystroke reads from the queues that the event sources fill. A
 * poll sleeps only when no unread byte waits, the event count stands where the last poll left it
 * and no wait ended ready.
 */
#include "platform/host/host_keyboard.h"

namespace astrion {

std::uint8_t HostKeyboard::ReadDataPort() {
  lookedForKeystroke_ = false;
  HostInput& input = waits_.Input();
  HostSession& session = waits_.Session();
  session.CheckForEnd();
  if (const auto pause = waits_.TakePauseSpan()) {
    input.WithQueues([&](InputQueues& queues) { queues.ForgetPause(pause->from, pause->to); });
  }
  session.Present();
  // Read before the queues are looked at: a key that comes in between makes the count differ,
  // which ends the sleep at once.
  const std::uint64_t events = input.Events();
  const bool fresh = input.WithQueues([](InputQueues& queues) { return queues.HasUnreadPortByte(); });
  // Something happened since the last poll, or a wait ended ready: the loop
  // may have work besides the keys, so no sleep this time.
  const bool busy = events != eventsAtLastPoll_ || waits_.TakeWaitEndedReady();
  if (!fresh && !busy) {
    waits_.SleepUntilEvent(events);
    session.Present();
  }
  eventsAtLastPoll_ = input.Events();
  return input.WithQueues([](InputQueues& queues) { return queues.ReadPort(); });
}

bool HostKeyboard::KeystrokeWaiting() {
  lookedForKeystroke_ = waits_.Input().WithQueues([](InputQueues& queues) { return queues.HasKeystroke(); });
  return lookedForKeystroke_;
}

Keystroke HostKeyboard::TakeKeystroke() {
  // A keystroke read as text also takes the port bytes up to its event with it; a thrown away one
  // leaves them for the poller.
  const bool thrownAway = lookedForKeystroke_;
  lookedForKeystroke_ = false;
  for (;;) {
    waits_.WaitForInput([](InputQueues& queues) { return queues.HasKeystroke(); }, std::nullopt);
    const auto keystroke = waits_.Input().WithQueues([thrownAway](InputQueues& queues) {
      return thrownAway ? queues.TakeKeystroke() : queues.TakeTypedKeystroke();
    });
    if (keystroke) return *keystroke;
  }
}

}  // namespace astrion
