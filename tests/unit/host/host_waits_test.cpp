#include "platform/host/host_waits.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/host/host.h"
#include "platform/scan_codes.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;

// A session on a clock of its own: a sleep runs the next thing that is to
// happen, or lets the time go to the deadline.
class FakeSession final : public HostSession {
 public:
  Microseconds Now() override { return now; }
  void Present() override {
    log += 'P';
    if (onPresent) onPresent();
  }
  void CheckForEnd() override {
    if (onCheckForEnd) onCheckForEnd();
  }
  std::optional<Microseconds> NextBlinkFlip() override {
    if (blinkFlip && *blinkFlip <= now) blinkFlip.reset();  // shown; no more flips
    return blinkFlip;
  }
  void Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) override {
    log += 'S';
    // As a real session: something happened since `seen`, no sleep.
    if (seen != Input().Events()) return;
    if (!happenings.empty()) {
      happenings.front()();
      happenings.pop_front();
    } else if (deadline) {
      now = std::max(now, *deadline);
    } else {
      FAIL() << "a sleep without end";
    }
  }

  Microseconds now{0};
  std::optional<Microseconds> blinkFlip;
  std::deque<std::function<void()>> happenings;
  std::function<void()> onPresent;
  std::function<void()> onCheckForEnd;
  std::string log;
};

struct HostFixture : ::testing::Test {
  FakeSession front;
  Host host{front};
  HostInput& input = host.Input();
  Keyboard& keyboard = host.GetKeyboard();
  Clock& clock = host.GetClock();

  void Tap(ScanCode make) {
    input.Deliver([&](InputQueues& queues) { queues.KeyEvent(KeyAction::kTap, {make, false}, front.now); });
  }
};

TEST_F(HostFixture, AWaitPresentsBeforeItSleepsAndAgainAfterEachEvent) {
  front.happenings.push_back([&] { front.now += 3ms; clock.Wake(); });
  bool ready = false;
  front.happenings.push_back([&] { ready = true; clock.Wake(); });
  EXPECT_TRUE(clock.WaitFor([&] { return ready; }, 1s));
  EXPECT_EQ(front.log, "PSPSP");
  EXPECT_EQ(front.now, 3ms);
}

// A signal that arrives while the wait is still looking (here: during its
// frame) is found by the next look, not slept past until some later event.
TEST_F(HostFixture, AnEndAskedForWhileTheWaitLooksIsNotSleptPast) {
  bool endAsked = false;
  front.onPresent = [&] {
    if (endAsked) return;
    endAsked = true;
    input.Wake();
  };
  front.onCheckForEnd = [&] {
    if (endAsked) throw std::runtime_error("ended");
  };
  EXPECT_THROW(clock.WaitFor([] { return false; }, kWaitForever), std::runtime_error);
}

TEST_F(HostFixture, APauseSleepsToItsDeadlineAndEndsEarlyOnlyForTheBlink) {
  front.blinkFlip = 100ms;
  clock.Pause(250);
  EXPECT_EQ(front.now, 250ms);
  // Woken at the flip to present it, then on to the deadline.
  EXPECT_EQ(front.log, "PSPSP");
}

TEST_F(HostFixture, APollWithNothingNewSleepsUntilTheNextEventUnlessThePassWasBusy) {
  Tap(scan::kCtrl);
  EXPECT_EQ(keyboard.ReadDataPort(), 0x1D);  // queued: no sleep
  EXPECT_EQ(keyboard.ReadDataPort(), 0x9D);
  EXPECT_EQ(front.log, "PP");
  // Nothing new since the last poll: asleep until the serial byte's wake.
  front.happenings.push_back([&] { front.now += 400ms; clock.Wake(); });
  EXPECT_EQ(keyboard.ReadDataPort(), 0x9D);
  EXPECT_EQ(front.now, 400ms);
  EXPECT_EQ(front.log, "PPPSP");
  // That wake came since the last poll: the loop gets a pass without sleeping.
  front.log.clear();
  clock.Wake();
  keyboard.ReadDataPort();
  EXPECT_EQ(front.log, "P");
  // So does a pass whose wait for serial bytes ended ready.
  EXPECT_TRUE(clock.WaitFor([] { return true; }, 30ms));
  front.log.clear();
  keyboard.ReadDataPort();
  EXPECT_EQ(front.log, "P");
}

TEST_F(HostFixture, KeysTappedDuringAPauseAreForgottenAtTheNextPoll) {
  front.happenings.push_back([&] { Tap(scan::kEsc); });
  clock.Pause(100);
  Tap(scan::kSpace);  // after the pause, before the poll
  EXPECT_EQ(keyboard.ReadDataPort(), scan::kSpace);
  EXPECT_EQ(keyboard.ReadDataPort(), scan::kSpace + 128);
}

TEST_F(HostFixture, TakingAKeystrokeWaitsForOne) {
  front.happenings.push_back([&] { input.Deliver([](InputQueues& queues) { queues.Key({0x24, 'j'}); }); });
  EXPECT_FALSE(keyboard.KeystrokeWaiting());
  EXPECT_EQ(keyboard.TakeKeystroke().character, 'j');
}

}  // namespace
}  // namespace astrion
