/*
 * Exercises the serial driver on a virtual clock: how it checks ports, buffers received bytes and
 * reports failures in ComError and ComErrorPort. Bytes enter a port's ring either through Arrive,
 * which calls ComInterrupt directly, or through PeerSends, which goes over the virtual cable and
 * needs clock time to pass. Drain takes them out with TimedReadCOM until a read fails, so it
 * leaves an error code behind and a test has to read Error() before it.
 */
#include <functional>
#include <optional>
#include <set>

#include "link_fixture.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;

// Adding the ring size before subtracting keeps the unsigned result right once RxIn has wrapped:
// with 512 slots, RxIn 0 and RxOut 300 give 212. Equal indices mean an empty ring.
std::size_t Waiting(const astrion::Run& run, int port) {
  const ComPort& state = run.link.driver.ports[static_cast<std::size_t>(port)];
  return (state.RxIn + kRxRingSize - state.RxOut) % kRxRingSize;
}

// Because 7 is odd, the pattern repeats only after 256 bytes, so a lost or swapped byte shows.
// `first` continues an earlier run: Bytes(212, 300) starts with 300 * 7 % 256 = 52.
std::string Bytes(std::size_t count, std::size_t first = 0) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>((first + i) * 7 % 256));
  return bytes;
}

struct PortCheckCase {
  const char* what;
  bool port1Open;
  int port;
  // No result for the operations without a boolean one.
  std::function<std::optional<bool>(astrion::Run&, int)> operation;
  // The expected ComError: 0 for success, 1 for a port number out of range, 2 for a port already
  // open, 3 for one that is not open.
  std::uint8_t code;
};

std::optional<bool> Install(astrion::Run& run, int port) {
  InstallInt(run, port);
  return std::nullopt;
}
std::optional<bool> Remove(astrion::Run& run, int port) {
  RemoveInt(run, port);
  return std::nullopt;
}
std::optional<bool> Write(astrion::Run& run, int port) {
  return WriteCOM(run, port, ShortString("ab"));
}
std::optional<bool> TimedRead(astrion::Run& run, int port) {
  std::uint8_t byte = 0;
  return TimedReadCOM(run, port, byte);
}
// ReadCOM has no time limit, so the table uses it only where the port check fails; on an open,
// silent port it would not return.
std::optional<bool> Read(astrion::Run& run, int port) {
  ReadCOM(run, port);
  return std::nullopt;
}
std::optional<bool> Lines(astrion::Run& run, int port) {
  Set_DTR_RTS(run, port, true);
  return std::nullopt;
}

TEST_F(LinkTest, EveryOperationChecksItsPortFirst) {
  const PortCheckCase cases[] = {
      {"InstallInt port 0", false, 0, Install, 1},
      {"InstallInt port 5", false, 5, Install, 1},
      {"InstallInt on an open port", true, 1, Install, 2},
      {"InstallInt on a closed port", false, 1, Install, 0},
      {"RemoveInt on a closed port", false, 1, Remove, 3},
      {"RemoveInt port 0", true, 0, Remove, 1},
      {"RemoveInt on an open port", true, 1, Remove, 0},
      {"WriteCOM on a closed port", false, 1, Write, 3},
      {"WriteCOM port 5", true, 5, Write, 1},
      {"WriteCOM on an open port", true, 1, Write, 0},
      {"TimedReadCOM on a closed port", false, 1, TimedRead, 3},
      {"TimedReadCOM port -1", true, -1, TimedRead, 1},
      {"ReadCOM on a closed port", false, 1, Read, 3},
      {"ReadCOM port 5", true, 5, Read, 1},
      {"Set_DTR_RTS port 0", false, 0, Lines, 1},
      {"Set_DTR_RTS on a closed port", false, 1, Lines, 0},
  };
  for (const PortCheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Closes what the previous case left open; otherwise a case that needs port 1 closed would
    // find it installed.
    ComExitHandler(run);
    if (c.port1Open) Open(1);
    // Neither 99 is an expected value, so a 0 in ComError must have been written by the operation
    // itself.
    run.link.driver.ComError = 99;
    run.link.driver.ComErrorPort = 99;
    const Microseconds start = vm.clock.Now();
    const std::optional<bool> result = c.operation(run, c.port);
    EXPECT_EQ(Error(), c.code);
    if (result) {
      EXPECT_EQ(*result, c.code == 0);
    }
    if (c.code != 0) {
      // The port is reported as a byte, so -1 appears as 255.
      EXPECT_EQ(run.link.driver.ComErrorPort, static_cast<std::uint8_t>(c.port));
      EXPECT_EQ(vm.clock.Now(), start) << "a failed check returns at once";
      // A failed check changes nothing else.
      EXPECT_EQ(run.link.driver.ports[1].PortInstalled, c.port1Open);
    }
  }
}

TEST_F(LinkTest, AFullRingKeepsItsBytesAndDropsTheNext) {
  Open();
  const std::string bytes = Bytes(512);
  Arrive(1, bytes);
  // One of the 512 slots stays free, since a completely filled ring would have equal indices and
  // look empty.
  EXPECT_EQ(Waiting(run, 1), 511u);
  EXPECT_EQ(Drain(1), bytes.substr(0, 511));
  // Room again: the next byte is kept.
  Arrive(1, "z");
  EXPECT_EQ(Drain(1), "z");
}

TEST_F(LinkTest, BytesKeepTheirOrderAcrossTheWrapOfTheRing) {
  Open();
  Arrive(1, Bytes(300));
  EXPECT_EQ(Drain(1), Bytes(300));
  // Both indices stand at 300 here, so 212 more bytes bring RxIn to exactly 512, which wraps to 0.
  Arrive(1, Bytes(212, 300));
  const ComPort& port = run.link.driver.ports[1];
  EXPECT_EQ(port.RxIn, 0);
  EXPECT_EQ(Drain(1), Bytes(212, 300));
  EXPECT_EQ(port.RxOut, 0);
  Arrive(1, Bytes(400, 7));
  EXPECT_EQ(Drain(1), Bytes(400, 7));
}

TEST_F(LinkTest, FlushEmptiesOnePortOrAllOfThemOpenOrNot) {
  for (int port = 1; port <= 4; ++port) {
    Open(port);
    Arrive(port, "abc");
  }
  // Closing leaves the ring alone, so port 3 still counts its three bytes below.
  RemoveInt(run, 3);
  FlushCOM(run, 2);
  EXPECT_EQ(Waiting(run, 1), 3u);
  EXPECT_EQ(Waiting(run, 2), 0u);
  EXPECT_EQ(Waiting(run, 3), 3u);
  EXPECT_EQ(Waiting(run, 4), 3u);
  run.link.driver.ComError = 7;
  // Port 0 stands for all four ports, including the closed one.
  FlushCOM(run, 0);
  for (int port = 1; port <= 4; ++port) EXPECT_EQ(Waiting(run, port), 0u) << port;
  EXPECT_EQ(Error(), 7) << "FlushCOM checks nothing";
}

TEST_F(LinkTest, ClosingAndReopeningKeepsWaitingBytesButNotWhatCameMeanwhile) {
  Open();
  Arrive(1, "abc");
  RemoveInt(run, 1);
  // Two ways in while the port is closed: x travels over the cable, y is handed straight to
  // ComInterrupt. Neither may join the bytes already waiting.
  PeerSends("x");
  vm.clock.Pause(10);
  Arrive(1, "y");
  InstallInt(run, 1);
  EXPECT_EQ(Drain(1), "abc");

  Arrive(1, "abc");
  RemoveInt(run, 1);
  FlushCOM(run, 1);
  InstallInt(run, 1);
  EXPECT_EQ(Drain(1), "");
}

TEST_F(LinkTest, ReceivedBytesReachTheRingInOrder) {
  Open();
  PeerSends("hello");
  EXPECT_EQ(Drain(1), "hello");
}

TEST_F(LinkTest, WritesHandEveryByteToTheLineInOrder) {
  Open();
  EXPECT_TRUE(WriteCOM(run, 1, ShortString()));
  EXPECT_TRUE(cable.A().sent.empty());
  EXPECT_TRUE(WriteCOM(run, 1, ShortString("hello")));
  EXPECT_EQ(Sent(), "hello");
  EXPECT_EQ(Error(), 0);
}

TEST_F(LinkTest, TimedReadGivesUpAfterItsBoundAndLeavesTheByte) {
  Open();
  // A marker value: a read that times out must not write to its output.
  std::uint8_t byte = 0x77;
  const Microseconds start = vm.clock.Now();
  EXPECT_FALSE(TimedReadCOM(run, 1, byte));
  EXPECT_EQ(vm.clock.Now() - start, kReceiveBound);
  EXPECT_EQ(byte, 0x77);
  EXPECT_EQ(Error(), com_error::kReceiveTimeout);
  EXPECT_EQ(run.link.driver.ComErrorPort, 1);

  PeerSends("q");
  // Success resets ComError to 0, so the earlier timeout does not linger.
  EXPECT_TRUE(TimedReadCOM(run, 1, byte));
  EXPECT_EQ(byte, 'q');
  EXPECT_EQ(Error(), 0);
}

TEST_F(LinkTest, ReadWaitsAsLongAsItTakes) {
  Open();
  vm.time.Schedule(vm.clock.Now() + 5s, [this] { ComInterrupt(run, 1, 'z'); });
  EXPECT_EQ(ReadCOM(run, 1), 'z');
  EXPECT_GE(vm.clock.Now(), Microseconds(5s));
}

TEST_F(LinkTest, APortWithoutATransportIsADeadLine) {
  run.link.ComBases[2] = 0x2F8;  // listed, but the machine has nothing behind it
  // Opening works without a transport; the failure shows only when a byte is sent or awaited, as a
  // timeout.
  Open(2);
  EXPECT_FALSE(WriteCOM(run, 2, ShortString("a")));
  EXPECT_EQ(Error(), com_error::kTransmitTimeout);
  EXPECT_EQ(run.link.driver.ComErrorPort, 2);
  std::uint8_t byte = 0;
  EXPECT_FALSE(TimedReadCOM(run, 2, byte));
  EXPECT_EQ(Error(), com_error::kReceiveTimeout);
}

TEST_F(LinkTest, AWriteStopsAtTheByteTheLineRefuses) {
  // Call 2 carries the c. The line would accept the d as call 3, so "ab" alone proves that the
  // write stopped at the refusal.
  RefusingLine line({2});
  vm.serial.Attach(2, &line);
  DetectComPorts(run);
  Open(2);
  EXPECT_FALSE(WriteCOM(run, 2, ShortString("abcd")));
  EXPECT_EQ(line.sent, "ab");
  EXPECT_EQ(Error(), com_error::kTransmitTimeout);
  // `line` is destroyed before the fixture's destructor runs ComExitHandler, so the port has to be
  // closed while it still exists.
  RemoveInt(run, 2);
}

TEST_F(LinkTest, TheEndOfTheProgramClosesAnOpenPort) {
  Open();
  // The port is closed by the end procedures alone, with no call of RemoveInt or ComExitHandler in
  // the test body.
  vm.end.RunEndProcedures();
  EXPECT_FALSE(run.link.driver.ports[1].PortInstalled);
  PeerSends("x");
  vm.clock.Pause(10);
  EXPECT_EQ(Waiting(run, 1), 0u);
}

}  // namespace
}  // namespace astrion
