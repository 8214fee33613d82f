/*
 * Checks the status fields that two machines exchange: the bytes SendProbeStatus and
 * SendMarkerStatus put on the wire, and how PollLink turns received bytes into the peer's figures
 * and the turn. A field is a hash, a one-letter key, a star, a value and an end byte. A field
 * still without its end waits in run.link.PendingInput for the next poll to finish it. A virtual
 * clock lets the later tests feed a peer that hardly pauses and measure how long one poll lasts.
 */
#include "link/status_messages.h"

#include "link_fixture.h"

namespace astrion {
namespace {

const std::string kEnd = "\xF5";

std::string Field(char key, const std::string& value) {
  return std::string("#") + key + "*" + value + kEnd;
}

TEST_F(LinkTest, AProbeStatusCarriesTheTurnAndTheFigures) {
  Open();
  run.counters.MyShipsFound = 3;
  run.counters.MyProgress = 12;
  run.counters.MyMoves = 7;
  run.flow.MyTurn = true;
  SendProbeStatus(run);
  // U speaks from the receiver's side: MyTurn true goes out as 0 and false, further down, as 1.
  // The bytes are spelled out so that a mistake in Field cannot hide one in the sender.
  const std::string example = "\x23\x55\x2A\x30\xF5\x23\x52\x2A\x33\xF5\x23\x46\x2A\x31\x32\xF5"
                              "\x23\x5A\x2A\x37\xF5";
  EXPECT_EQ(Sent(), example);

  cable.A().sent.clear();
  run.flow.MyTurn = false;
  run.counters = GameCounters{};
  // -40000 does not fit in 16 bits, so this shows that the moves go out uncut.
  run.counters.MyMoves = -40000;
  SendProbeStatus(run);
  EXPECT_EQ(Sent(), Field('U', "1") + Field('R', "0") + Field('F', "0") + Field('Z', "-40000"));
}

TEST_F(LinkTest, AMarkerStatusCarriesTheFiguresOnly) {
  Open();
  run.counters.MyShipsFound = 15;
  run.counters.MyProgress = 100;
  run.counters.MyMoves = 2147483647;
  run.flow.MyTurn = false;
  SendMarkerStatus(run);
  EXPECT_EQ(Sent(), Field('R', "15") + Field('F', "100") + Field('Z', "2147483647"));
  EXPECT_FALSE(run.flow.MyTurn);
}

struct PollCase {
  const char* what;
  std::string batch;
  std::int16_t shipsFound;
  std::int32_t progress;
  std::int32_t moves;
  bool myTurn;
  bool redrawn;
};

// Before each case: the peer has found 5 ships, is at 40 % after 9 moves,
// and it is not this machine's turn.
TEST_F(LinkTest, PollingAppliesEveryReceivedFieldInOrder) {
  std::string twentyFieldsThenR;
  for (int i = 0; i < 20; ++i) twentyFieldsThenR += Field('Z', "11");
  twentyFieldsThenR += Field('R', "7");
  std::string twentyFive;
  for (int i = 1; i <= 25; ++i) twentyFive += Field('Z', std::to_string(i));

  // A value that does not convert reads as 0, and a 0 is applied for R but ignored for F and Z. So
  // R of 1x sets the ships to 0 while F of abc leaves the progress at 40. A known key redraws even
  // when its value changes nothing; an unknown key does not.
  const PollCase cases[] = {
      {"the probe example",
       "\x23\x55\x2A\x30\xF5\x23\x52\x2A\x33\xF5\x23\x46\x2A\x31\x32\xF5\x23\x5A\x2A\x37\xF5", 3,
       12, 7, false, true},
      {"U 1 gives the turn", Field('U', "1"), 5, 40, 9, true, true},
      {"U 01 reads as 1", Field('U', "01"), 5, 40, 9, true, true},
      {"U 2 gives no turn", Field('U', "2"), 5, 40, 9, false, true},
      {"F and Z of 0 change nothing", Field('F', "0") + Field('Z', "0"), 5, 40, 9, false, true},
      {"R of 0 is applied", Field('R', "0"), 0, 40, 9, false, true},
      {"an unknown key", Field('X', "3") + Field('r', "3"), 5, 40, 9, false, false},
      {"a doubled #", "##R*3" + kEnd, 5, 40, 9, false, false},
      {"a value that does not convert", Field('R', "1x") + Field('F', "abc"), 0, 40, 9, false,
       true},
      {"two messages in one batch",
       Field('R', "6") + Field('F', "41") + Field('Z', "10") + Field('U', "1") + Field('R', "7") +
           Field('F', "42") + Field('Z', "11"),
       7, 42, 11, true, true},
      {"fields beyond the 20th", twentyFieldsThenR, 7, 40, 11, false, true},
      {"the last of 25 fields counts", twentyFive, 5, 40, 25, false, true},
      {"bytes outside fields are ignored", "noise" + kEnd + "x" + Field('R', "8") + "**", 8, 40, 9,
       false, true},
      {"a started field waits for its end", Field('R', "9") + "#Z*1", 9, 40, 9, false, true},
      {"no terminator", "#R*9", 5, 40, 9, false, false},
  };
  Open();
  run.cube.SectorGrid.fill(CellUnprobed);
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one run, so each starts by restoring the state. Without the Clear, the #Z*1
    // left by one case would run into the #R*9 of the next.
    run.counters.PeerShipsFound = 5;
    run.counters.PeerProgress = 40;
    run.counters.PeerMoves = 9;
    run.flow.MyTurn = false;
    run.link.PendingInput.Clear();
    Arrive(1, c.batch);
    const std::uint64_t revision = vm.screen.Revision();
    PollLink(run);
    EXPECT_EQ(run.counters.PeerShipsFound, c.shipsFound);
    EXPECT_EQ(run.counters.PeerProgress, c.progress);
    EXPECT_EQ(run.counters.PeerMoves, c.moves);
    EXPECT_EQ(run.flow.MyTurn, c.myTurn);
    EXPECT_EQ(vm.screen.Revision() != revision, c.redrawn);
  }
}

TEST_F(LinkTest, AFieldThatAPassCutsOffIsCompletedByTheNextPass) {
  Open();
  // The first pass applies R and keeps #Z*1; the second adds the late 3 and end byte to it and
  // reads 13. Reading the tail early would give 1.
  PeerSends(Field('R', "2") + "#Z*1");
  // The rest follows within the read bound, but after the first pass ended.
  vm.clock.Time().Schedule(vm.clock.Now() + Microseconds(35'000), [this] { PeerSends("3" + kEnd); });
  PollLink(run);
  EXPECT_EQ(run.counters.PeerShipsFound, 2);
  EXPECT_EQ(Text(run.link.PendingInput), "#Z*1");
  PollLink(run);
  EXPECT_EQ(run.counters.PeerMoves, 13);
  EXPECT_TRUE(run.link.PendingInput.Empty());
}

TEST_F(LinkTest, TheFiguresAsReceivedAreKeptBesideTheirCut) {
  Open();
  run.counters.peerAsReceived = {9, 40, 5};
  // The working figures keep the low 16 bits: 65551 - 65536 = 15 and 65552 - 65536 = 16.
  // peerAsReceived holds the full values.
  Arrive(1, Field('R', "65551") + Field('F', "0") + Field('Z', "65552"));
  PollLink(run);
  EXPECT_EQ(run.counters.PeerShipsFound, 15);
  EXPECT_EQ(run.counters.PeerMoves, 16);
  EXPECT_EQ(run.counters.peerAsReceived.shipsFound, 65551);
  EXPECT_EQ(run.counters.peerAsReceived.moves, 65552);
  // A 0 is not applied, so the progress as received stays as it was too.
  EXPECT_EQ(run.counters.peerAsReceived.progress, 40);
}

// A peer that never pauses for a read bound: one field every 30 ms (a
// trickle), or more than the ring holds (a flood).
class EndlessPeerTest : public LinkTest {
 protected:
  static constexpr int kTrickleFields = 200;
  // Field n carries the moves n, one every 30 ms from now on.
  void Trickle() {
    for (int n = 1; n <= kTrickleFields; ++n) {
      vm.clock.Time().Schedule(vm.clock.Now() + Microseconds(30'000) * n,
                               [this, n] { PeerSends(Field('Z', std::to_string(n))); });
    }
  }
  // Keeps the ring full until `end`.
  void Flood(Microseconds end) {
    // Each call schedules the next one 500 microseconds later, so this check is what ends the
    // chain.
    if (vm.clock.Now() >= end) return;
    for (int i = 0; i < 100; ++i) Arrive(1, Field('Z', "7"));
    vm.clock.Time().Schedule(vm.clock.Now() + Microseconds(500), [this, end] { Flood(end); });
  }
};

TEST_F(EndlessPeerTest, ATrickleIsReadOneReadBoundPerPassAndEveryFieldInOrder) {
  Open();
  Trickle();
  std::int32_t lastMoves = 0;
  int passes = 0;
  // The limit of 10 x 200 = 2000 passes turns a poll that stops progressing into a failed check
  // instead of an endless loop. Field n carries n, so moves that never fall show that the order
  // was kept.
  while (run.counters.PeerMoves != kTrickleFields && passes < 10 * kTrickleFields) {
    const Microseconds start = vm.clock.Now();
    PollLink(run);
    ++passes;
    EXPECT_LE(vm.clock.Now() - start, kReceiveBound);
    EXPECT_GE(run.counters.PeerMoves, lastMoves);
    lastMoves = run.counters.PeerMoves;
  }
  EXPECT_EQ(run.counters.PeerMoves, kTrickleFields);
}

TEST_F(EndlessPeerTest, AFloodIsReadAFewBatchesPerPass) {
  Open();
  Flood(vm.clock.Now() + Microseconds(5'000'000));
  // More input keeps coming during the flood, so a pass has to stop by itself and still apply what
  // it read.
  for (int pass = 0; pass < 20; ++pass) {
    const Microseconds start = vm.clock.Now();
    PollLink(run);
    EXPECT_LE(vm.clock.Now() - start, kReceiveBound);
    EXPECT_EQ(run.counters.PeerMoves, 7);
  }
}

TEST(FieldNumberTest, ReadsDecimalWholeNumbersKeepingTheirLow16Bits) {
  struct NumberCase {
    const char* text;
    std::int16_t number;
  };
  // The text is read as a 32-bit number and then cut to 16 signed bits: 70000 - 65536 = 4464, and
  // 2147483647 ends in sixteen one bits, which is -1. Beyond 32 bits the result is 0, not the low
  // bits, which for 2147483649 would be 1. Leading blanks and a sign are accepted; a trailing
  // blank or letter makes the whole text 0.
  const NumberCase cases[] = {
      {"0", 0},         {"15", 15},          {"  12", 12},        {"-3", -3},
      {"+5", 5},        {"", 0},             {"-", 0},            {" ", 0},
      {"12 ", 0},       {"1x", 0},           {"0x10", 0},         {"32767", 32767},
      {"32768", -32768}, {"70000", 4464},    {"65537", 1},        {"-65535", 1},
      {"2147483647", -1}, {"2147483649", 0}, {"-2147483647", 1}, {"-2147483649", 0},  {"99999999999999999999", 0},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(FieldNumber(ShortString(c.text)), c.number) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace astrion
