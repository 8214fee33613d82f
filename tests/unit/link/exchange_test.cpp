/*
 * Checks the two exchanges built on the serial driver: ExchangeLine, for text ended by a line
 * feed, and ExchangeMessage, for batches ended by kEnd. Of the boolean arguments, the first asks
 * for receiving and the second for sending. A line is waited for until it comes or ESC is
 * released, while a message exchange gives up on silence and reports that in `none`. Bytes after
 * the last terminator stay in PendingInput for the next call, so that state carries over between
 * exchanges.
 */
#include <set>

#include "platform/scan_codes.h"
#include "link_fixture.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;

// Kept as a string of its own because a hex escape swallows every hex digit that follows it in the
// same literal.
const std::string kEnd = "\xF5";

struct LineCase {
  const char* what;
  // Sent once and then read by two calls, which must return `first` and `second`.
  std::string wire;
  std::string first;
  std::string second;
};

TEST_F(LinkTest, LinesEndAtALineFeedOrAfter200Bytes) {
  // The last case gives explicit lengths because a plain literal would end at its leading zero
  // byte. The extra line feed supplies the empty second line.
  const LineCase cases[] = {
      {"199 bytes and a line feed", std::string(199, 'a') + "\nnext\n", std::string(199, 'a'),
       "next"},
      {"200 bytes without a line feed: the 200th is dropped",
       std::string(199, 'a') + "Bcde\n", std::string(199, 'a'), "cde"},
      {"an empty line", "\nx\n", "", "x"},
      {"every other byte value is text", std::string("\x00\x01\r\xF5\xFF\n", 6) + "\n",
       std::string("\x00\x01\r\xF5\xFF", 5), ""},
  };
  Open();
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    PeerSends(c.wire);
    // Stale text shows that even an empty line replaces the old contents.
    ShortString line("stale");
    EXPECT_TRUE(ExchangeLine(run, ShortString(), line, true, false));
    EXPECT_EQ(Text(line), c.first);
    EXPECT_TRUE(ExchangeLine(run, ShortString(), line, true, false));
    EXPECT_EQ(Text(line), c.second);
  }
  EXPECT_EQ(Sent(), "") << "receiving alone sends nothing";
}

TEST_F(LinkTest, ALineGoesOutWithItsLineFeedAndNothingElse) {
  Open();
  ShortString untouched("same");
  EXPECT_TRUE(ExchangeLine(run, ShortString(), untouched, false, true));
  EXPECT_EQ(Sent(), "\n");
  EXPECT_EQ(Text(untouched), "same");
  // At 255 characters the string is full, so the line feed has to go out separately, as byte 256.
  const std::string full(255, 'x');
  EXPECT_TRUE(ExchangeLine(run, ShortString(full), untouched, false, true));
  EXPECT_EQ(Sent(), "\n" + full + "\n");
}

TEST_F(LinkTest, ARetriedLineSendsOnlyWhatTheLineDidNotTake) {
  struct RetryCase {
    const char* what;
    // Numbers of Send calls, counted from 0 and running on through the retries. With {1, 3}, n
    // goes out, a is refused and then taken, m is refused and then taken, and the line is
    // complete.
    std::set<int> refusedCalls;
    std::string onTheLine;
  };
  const RetryCase cases[] = {
      {"one refusal", {2}, "name\n"},
      {"two refusals", {1, 3}, "name\n"},
      {"three refusals: given up", {1, 2, 3}, "n"},
  };
  for (const RetryCase& c : cases) {
    SCOPED_TRACE(c.what);
    RefusingLine line(c.refusedCalls);
    vm.serial.Attach(2, &line);
    DetectComPorts(run);
    Open(2);
    ShortString unused;
    // Sending reports true even when the third refusal makes it give up; only the bytes on the
    // line tell the difference.
    EXPECT_TRUE(ExchangeLine(run, ShortString("name"), unused, false, true));
    EXPECT_EQ(line.sent, c.onTheLine);
    bool none = true;
    line.sent.clear();
    ExchangeMessage(run, ShortString("#R*1" + kEnd), unused, false, true, none);
    EXPECT_EQ(line.sent, "#R*1" + kEnd) << "the refusals are used up";
    RemoveInt(run, 2);
    // `line` ends with this pass of the loop, so the serial hardware must not keep its address.
    vm.serial.Attach(2, nullptr);
  }
}

TEST_F(LinkTest, TheWaitForALineEndsWhenEscIsReleased) {
  Open();
  vm.keys.Tap(scan::kJ).Tap(scan::kEsc);
  ShortString line;
  EXPECT_FALSE(ExchangeLine(run, ShortString(), line, true, false));
  EXPECT_TRUE(vm.keys.Finished());
  // The ended wait left the port open and no ESC behind, so the next call receives normally.
  PeerSends("late\n");
  EXPECT_TRUE(ExchangeLine(run, ShortString(), line, true, false));
  EXPECT_EQ(Text(line), "late");
}

TEST_F(LinkTest, OtherKeysDoNotEndTheWaitForALine) {
  Open();
  vm.keys.Tap(scan::kJ).Tap(scan::kDigit1).Tap(scan::kCtrl);
  vm.time.Schedule(vm.clock.Now() + 2s, [this] { Arrive(1, "role\n"); });
  ShortString line;
  EXPECT_TRUE(ExchangeLine(run, ShortString(), line, true, false));
  EXPECT_EQ(Text(line), "role");
  // The keys were consumed during the wait, not left for whoever reads next.
  EXPECT_TRUE(vm.keys.Finished());
}

struct MessageCase {
  const char* what;
  std::string pendingBefore;
  std::string wire;
  std::string message;
  bool none;
  std::string pendingAfter;
};

TEST_F(LinkTest, MessagesEndAtTheLastTerminatorAndKeepTheRest) {
  // In the last case 100 pending bytes, 149 a's and a terminator make 250, so five b's fit below
  // the limit of 255. The message is cut after the terminator at 250 and those five stay pending.
  const MessageCase cases[] = {
      {"a field and the start of the next", "", "#R*3" + kEnd + "#Z*1", "#R*3" + kEnd, false,
       "#Z*1"},
      {"the rest of the started field", "#Z*1", "2" + kEnd, "#Z*12" + kEnd, false, ""},
      {"a batch ending in its terminator", "", "#U*1" + kEnd + "#R*2" + kEnd,
       "#U*1" + kEnd + "#R*2" + kEnd, false, ""},
      {"no terminator: dropped with what was pending", "#Z*1", "abc", "", true, ""},
      {"nothing arrived: what was pending is dropped", "#Z*1", "", "", true, ""},
      {"nothing at all", "", "", "", true, ""},
      {"a batch holds 255 bytes at most", std::string(100, 'p'),
       std::string(149, 'a') + kEnd + std::string(49, 'b') + kEnd,
       std::string(100, 'p') + std::string(149, 'a') + kEnd, false, "bbbbb"},
  };
  Open();
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    run.link.PendingInput = ShortString(c.pendingBefore);
    PeerSends(c.wire);
    ShortString message("stale");
    // Starts as the opposite of the expected value, so the call has to set it.
    bool none = !c.none;
    ExchangeMessage(run, ShortString(), message, true, false, none);
    EXPECT_EQ(Text(message), c.message);
    EXPECT_EQ(none, c.none);
    EXPECT_EQ(Text(run.link.PendingInput), c.pendingAfter);
    // Bytes one case leaves in a ring must not reach the next.
    FlushCOM(run, 0);
  }
  EXPECT_EQ(Sent(), "");
}

TEST_F(LinkTest, TwoHundredBytesWithoutAGiveUpLeaveTheRestWaiting) {
  Open();
  const std::string first = std::string(199, 'x') + kEnd;
  const std::string second = std::string(49, 'y') + kEnd;
  PeerSends(first + second);
  ShortString message;
  bool none = true;
  // Together the batches are 250 bytes and would fit in one message, so it is the bound of 200
  // received bytes that separates them.
  ExchangeMessage(run, ShortString(), message, true, false, none);
  EXPECT_EQ(Text(message), first);
  ExchangeMessage(run, ShortString(), message, true, false, none);
  EXPECT_EQ(Text(message), second);
  EXPECT_FALSE(none);
}

TEST_F(LinkTest, AGiveUpDiscardsWhatWaitsOnEveryPort) {
  Open(1);
  Open(2);
  Arrive(2, "zz");
  // Open(2) moved the selection to port 2; the exchange has to listen on the silent port 1.
  run.link.SelectedPort = 1;
  ShortString message;
  bool none = false;
  ExchangeMessage(run, ShortString(), message, true, false, none);
  EXPECT_TRUE(none);
  EXPECT_EQ(Drain(2), "");
}

TEST_F(LinkTest, SendingAloneWritesTheTextUnchangedAndLeavesTheResults) {
  Open();
  ShortString message("kept");
  bool none = false;
  // With receiving off, pending input must be neither delivered nor dropped.
  run.link.PendingInput = ShortString("#R");
  ExchangeMessage(run, ShortString("#F*5" + kEnd), message, false, true, none);
  EXPECT_EQ(Sent(), "#F*5" + kEnd);
  EXPECT_EQ(Text(message), "kept");
  EXPECT_FALSE(none);
  EXPECT_EQ(Text(run.link.PendingInput), "#R");
}

TEST_F(LinkTest, DetectionListsThePortsTheMachineHas) {
  testing::CableEnd third;
  vm.serial.Attach(3, &third);
  // Detecting again starts the list afresh: ComCount is 2, not 3. ComBases is indexed by port
  // number, so the missing port 2 leaves a zero in between.
  DetectComPorts(run);
  EXPECT_NE(run.link.ComBases[1], 0);
  EXPECT_EQ(run.link.ComBases[2], 0);
  EXPECT_NE(run.link.ComBases[3], 0);
  EXPECT_EQ(run.link.ComBases[4], 0);
  EXPECT_EQ(run.link.ComCount, 2);
  InitComPort(run, 3);
  EXPECT_EQ(third.configurations, 1);
  EXPECT_EQ(cable.A().configurations, 0);
}

}  // namespace
}  // namespace astrion
