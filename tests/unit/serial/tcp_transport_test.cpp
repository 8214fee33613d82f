/*
 * Runs a TcpTransport in its listening or connecting role over real loopback sockets and checks
 * which bytes cross, in what order, and who may hold the line. The far end is a second
 * TcpTransport or a bare socket from RawSocket and RawListener, where a refusal or hang-up shows
 * directly as the end of the stream. Received bytes reach a ByteCollector through the callback
 * given to StartReceiving, and the tests wait on that collector. The port counts as open from
 * StartReceiving to StopReceiving; Configure comes before an opening where a fresh set-up is
 * meant. FloodGuard is also tested alone, with computed times instead of sockets.
 */
#include "platform/host/tcp_transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "unit/serial/byte_collector.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;
using testing::ByteCollector;
using Role = TcpTransport::Role;

// Limit for waits that should succeed. The helpers return as soon as the event comes, so the full
// five seconds pass only when something has failed.
constexpr auto kBound = 5s;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// ASSERT_TRUE returns from this helper alone, which is why it is void: after a refused byte the
// rest of the text is not sent and the test is marked failed, but the caller runs on.
void SendAll(TcpTransport& transport, std::string_view text) {
  for (const char c : text) ASSERT_TRUE(transport.Send(static_cast<std::uint8_t>(c), 100ms));
}

// Port and address are stored in network byte order. Port 0 makes bind pick a free port, which
// PortOf then reads back.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int PortOf(int fd) {
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  return ntohs(bound.sin_port);
}

// A port on 127.0.0.1 that was free a moment ago.
std::string FreePort() {
  // This socket neither listens nor connects, so closing it leaves no connection state behind, and
  // calls to the port are refused until a listener binds it.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int port = PortOf(fd);
  ::close(fd);
  return std::to_string(port);
}

// poll reports hang-ups and errors without being asked, so a closed or reset connection counts as
// readable too; ClosedByPeer relies on that. A listening socket is readable when a caller waits in
// its queue.
bool Readable(int fd, std::chrono::milliseconds bound) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, static_cast<int>(bound.count())) > 0;
}

// The test's end of a connection, without any of the transport's logic.
class RawSocket {
 public:
  // Takes ownership of the descriptor; -1 stands for no socket, so a failed connect or accept
  // gives an object whose Open() is false.
  explicit RawSocket(int fd = -1) : fd_(fd) {}
  ~RawSocket() { Close(); }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  // connect succeeds once the kernel has queued the call at a listening socket, before the program
  // there accepts it. Open() therefore does not show that the transport took the caller; a refusal
  // appears afterwards, through ClosedByPeer.
  static RawSocket ConnectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return RawSocket();
    }
    return RawSocket(fd);
  }
  // The source gives up its descriptor, or both destructors would close the same number, which
  // might belong to another socket by then.
  RawSocket(RawSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

  bool Open() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second Close harmless: the destructor calls it again after a test has hung up by
    // hand.
    fd_ = -1;
  }
  void Write(std::string_view text) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the whole test program.
    ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
  }
  std::vector<std::uint8_t> Read(std::size_t count, std::chrono::milliseconds bound = kBound) {
    std::vector<std::uint8_t> got;
    // One deadline covers the whole read, so bytes trickling in do not extend it. On a timeout,
    // hang-up or error the result is shorter than `count`, and the caller's comparison fails.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (got.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Readable(fd_, left)) break;
      // Sized to what is still missing, so that bytes beyond `count` stay in the socket. With 2
      // wanted and 1 received, the next recv asks for 1.
      std::vector<std::uint8_t> chunk(count - got.size());
      const ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), 0);
      if (n <= 0) break;
      got.insert(got.end(), chunk.begin(), chunk.begin() + n);
    }
    return got;
  }
  // True when the far end closed or reset the connection within `bound`.
  bool ClosedByPeer(std::chrono::milliseconds bound = kBound) {
    // A quiet line counts as still open. Waiting data also gives false, and the recv below
    // consumes one byte of it.
    if (!Readable(fd_, bound)) return false;
    std::uint8_t byte = 0;
    return ::recv(fd_, &byte, 1, 0) <= 0;
  }

 private:
  int fd_;
};

// A listening socket of the test, for the connecting transport to reach.
class RawListener {
 public:
  // The backlog lets a connector's call complete before the test reaches Accept.
  RawListener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_in address = Loopback(0);
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(fd_, 4);
  }
  ~RawListener() { ::close(fd_); }
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;
  int Port() const { return PortOf(fd_); }
  RawSocket Accept(std::chrono::milliseconds bound = kBound) {
    // No caller within the bound gives a closed RawSocket, so a test can expect silence with
    // EXPECT_FALSE on Open().
    if (!Readable(fd_, bound)) return RawSocket();
    return RawSocket(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
  }

 private:
  int fd_;
};

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound = kBound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The condition is checked before the clock, so it is tried at least once and one that came true
  // during the last sleep still counts.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Either machine may start first: what each sent before the two were joined
// reaches the other once they are.
TEST(TcpTransport, BytesSentBeforeThePeerIsThereArriveOnceItIs) {
  // The connector needs the number before the listener exists, so port "0" would not do here.
  const std::string port = FreePort();
  TcpTransport connector(Role::kConnect, "127.0.0.1", port);
  connector.Configure();
  ByteCollector atConnector;
  connector.StartReceiving(atConnector.Receiver());
  SendAll(connector, "server\n");
  std::this_thread::sleep_for(300ms);  // a few refused attempts
  EXPECT_FALSE(connector.PeerConnected());

  TcpTransport listener(Role::kListen, "127.0.0.1", port);
  listener.Configure();
  SendAll(listener, "client\n");
  ByteCollector atListener;
  listener.StartReceiving(atListener.Receiver());

  EXPECT_EQ(atListener.WaitFor(7), Bytes("server\n"));
  EXPECT_EQ(atConnector.WaitFor(7), Bytes("client\n"));
  listener.StopReceiving();
  connector.StopReceiving();
}

// A set-up left before the peer came must not leave its role line waiting:
// the next set-up configures the port afresh, and only its bytes go out.
TEST(TcpTransport, ConfigureDiscardsBytesThatHaveNotGoneOutYet) {
  const std::string port = FreePort();
  TcpTransport connector(Role::kConnect, "127.0.0.1", port);
  connector.Configure();
  ByteCollector unused;
  connector.StartReceiving(unused.Receiver());
  SendAll(connector, "server\n");
  std::this_thread::sleep_for(50ms);
  // Called with the first line still queued. If the queue survived, the listener would receive 14
  // bytes instead of 7.
  connector.Configure();
  SendAll(connector, "server\n");

  TcpTransport listener(Role::kListen, "127.0.0.1", port);
  listener.Configure();
  ByteCollector received;
  listener.StartReceiving(received.Receiver());
  EXPECT_EQ(received.WaitFor(7), Bytes("server\n"));
  // Both lines have the same text, so the first seven bytes cannot tell a stale line from the
  // fresh one. The pause gives a second line time to show up in the total.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(received.Bytes(), Bytes("server\n"));
  listener.StopReceiving();
  connector.StopReceiving();
}

TEST(TcpTransport, KeepsAtMostFourKibibytesForAPeerThatIsNotThereYet) {
  const std::string port = FreePort();
  TcpTransport connector(Role::kConnect, "127.0.0.1", port);
  ByteCollector unused;
  connector.StartReceiving(unused.Receiver());
  std::vector<std::uint8_t> expected;
  for (std::size_t i = 0; i < kOutgoingCapacity; ++i) {
    // A period of 251 does not line up with powers of two: index 256 holds 5 while index 0 holds
    // 0, so a shifted or wrongly wrapped buffer shows in the comparison.
    const auto byte = static_cast<std::uint8_t>(i % 251);
    expected.push_back(byte);
    ASSERT_TRUE(connector.Send(byte, 0ms)) << i;
  }
  // The queue is full, so this byte must be refused. The pattern ends at 250, so 0xFF would stand
  // out if it were delivered after all.
  EXPECT_FALSE(connector.Send(0xFF, 10ms));

  TcpTransport listener(Role::kListen, "127.0.0.1", port);
  listener.Configure();
  ByteCollector received;
  listener.StartReceiving(received.Receiver());
  EXPECT_EQ(received.WaitFor(expected.size()), expected);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(received.Bytes().size(), expected.size());
  listener.StopReceiving();
  connector.StopReceiving();
}

// One peer holds the line; a second caller is refused and the first goes on.
// After the first hangs up, nobody takes its place until the port is opened
// again for the next set-up.
TEST(TcpTransport, ListenerServesOneCallerPerOpeningOfThePort) {
  TcpTransport listener(Role::kListen, "127.0.0.1", "0");
  listener.Configure();
  // The system chose the port for "0", and its number must be known after Configure, before the
  // port is opened.
  ASSERT_NE(listener.BoundPort(), 0);
  ByteCollector received;
  listener.StartReceiving(received.Receiver());

  RawSocket first = RawSocket::ConnectTo(listener.BoundPort());
  ASSERT_TRUE(first.Open());
  first.Write("A");
  // Receiving "A" proves that the first caller holds the line before the second one calls.
  ASSERT_EQ(received.WaitFor(1), Bytes("A"));

  RawSocket second = RawSocket::ConnectTo(listener.BoundPort());
  ASSERT_TRUE(second.Open());
  EXPECT_TRUE(second.ClosedByPeer());
  first.Write("B");
  SendAll(listener, "C");
  EXPECT_EQ(first.Read(1), Bytes("C"));
  EXPECT_EQ(received.WaitFor(2), Bytes("AB"));

  first.Close();
  // The hang-up is noticed some time after Close. Without this wait the third caller might be
  // refused merely because the first still counted as connected.
  ASSERT_TRUE(WaitUntil([&] { return !listener.PeerConnected(); }));
  RawSocket third = RawSocket::ConnectTo(listener.BoundPort());
  ASSERT_TRUE(third.Open());
  EXPECT_TRUE(third.ClosedByPeer());
  listener.StopReceiving();

  // The next set-up takes a caller again.
  listener.Configure();
  ByteCollector next;
  listener.StartReceiving(next.Receiver());
  RawSocket fourth = RawSocket::ConnectTo(listener.BoundPort());
  ASSERT_TRUE(fourth.Open());
  fourth.Write("D");
  EXPECT_EQ(next.WaitFor(1), Bytes("D"));
  SendAll(listener, "E");
  EXPECT_EQ(fourth.Read(1), Bytes("E"));
  // Here the timeout is the good outcome: the fourth caller still holds the line after 50 ms.
  EXPECT_FALSE(fourth.ClosedByPeer(50ms));
  listener.StopReceiving();
}

// Outside a set-up or game (the menu) nobody can take the line, so the peer
// that comes for the next set-up finds it free.
TEST(TcpTransport, ListenerRefusesCallersWhileThePortIsClosed) {
  TcpTransport listener(Role::kListen, "127.0.0.1", "0");
  listener.Configure();
  ASSERT_NE(listener.BoundPort(), 0);
  // Configure has bound the port and the kernel accepts the call, but without StartReceiving the
  // transport hangs up on it.
  RawSocket squatter = RawSocket::ConnectTo(listener.BoundPort());
  ASSERT_TRUE(squatter.Open());
  EXPECT_TRUE(squatter.ClosedByPeer());
  EXPECT_FALSE(listener.PeerConnected());

  ByteCollector received;
  listener.StartReceiving(received.Receiver());
  listener.StopReceiving();
  RawSocket late = RawSocket::ConnectTo(listener.BoundPort());
  ASSERT_TRUE(late.Open());
  EXPECT_TRUE(late.ClosedByPeer());

  // Opening again without Configure is enough to take callers on the same port.
  listener.StartReceiving(received.Receiver());
  RawSocket peer = RawSocket::ConnectTo(listener.BoundPort());
  ASSERT_TRUE(peer.Open());
  peer.Write("ok");
  EXPECT_EQ(received.WaitFor(2), Bytes("ok"));
  listener.StopReceiving();
}

TEST(TcpTransport, ConnectorCallsAgainAfterTheLineDrops) {
  RawListener peer;
  TcpTransport connector(Role::kConnect, "127.0.0.1", std::to_string(peer.Port()));
  ByteCollector unused;
  connector.StartReceiving(unused.Receiver());
  SendAll(connector, "1");
  RawSocket first = peer.Accept();
  ASSERT_TRUE(first.Open());
  EXPECT_EQ(first.Read(1), Bytes("1"));
  first.Close();

  // The connector redials by itself within the same opening, whereas a listener that lost its peer
  // takes nobody until the next one.
  RawSocket second = peer.Accept();
  ASSERT_TRUE(second.Open());
  SendAll(connector, "2");
  EXPECT_EQ(second.Read(1), Bytes("2"));
  connector.StopReceiving();
}

// Nothing is read for nobody: closing the port hangs up, and the next opening
// (the next set-up) takes a caller of its own.
TEST(TcpTransport, ListenerHangsUpWhenThePortClosesAndTakesANewCallerNextTime) {
  TcpTransport listener(Role::kListen, "127.0.0.1", "0");
  listener.Configure();
  ByteCollector game;
  listener.StartReceiving(game.Receiver());
  RawSocket peer = RawSocket::ConnectTo(listener.BoundPort());
  ASSERT_TRUE(peer.Open());
  peer.Write("1");
  ASSERT_EQ(game.WaitFor(1), Bytes("1"));
  listener.StopReceiving();
  EXPECT_TRUE(peer.ClosedByPeer());
  EXPECT_TRUE(WaitUntil([&] { return !listener.PeerConnected(); }));

  listener.Configure();
  ByteCollector next;
  listener.StartReceiving(next.Receiver());
  RawSocket again = RawSocket::ConnectTo(listener.BoundPort());
  ASSERT_TRUE(again.Open());
  again.Write("2");
  EXPECT_EQ(next.WaitFor(1), Bytes("2"));
  // The second caller's byte must go only to the new receiver, so the first collector still holds
  // just "1".
  EXPECT_EQ(game.Bytes(), Bytes("1"));
  listener.StopReceiving();
}

TEST(TcpTransport, ConnectorCallsOnlyWhileThePortIsOpen) {
  RawListener peer;
  TcpTransport connector(Role::kConnect, "127.0.0.1", std::to_string(peer.Port()));
  connector.Configure();
  // Configure alone must not dial; silence can only be shown by waiting, here for 300 ms.
  EXPECT_FALSE(peer.Accept(300ms).Open());

  // Two rounds on one transport show that every opening places a call of its own and that closing
  // stops the dialling.
  for (const char* line : {"first\n", "second\n"}) {
    SCOPED_TRACE(line);
    connector.Configure();
    ByteCollector received;
    connector.StartReceiving(received.Receiver());
    RawSocket call = peer.Accept();
    ASSERT_TRUE(call.Open());
    SendAll(connector, line);
    EXPECT_EQ(call.Read(std::string_view(line).size()), Bytes(line));
    connector.StopReceiving();
    EXPECT_TRUE(call.ClosedByPeer());
    EXPECT_FALSE(peer.Accept(300ms).Open());
  }
}

// A peer that sends far more than a game can use is hung up on at once, and
// not taken or called again before the next opening of the port.
TEST(TcpTransport, APeerThatFloodsIsCutOffUntilTheNextOpening) {
  // One mebibyte, sent below with MSG_DONTWAIT: the send takes what the socket buffers hold and
  // returns, so it cannot block on a transport that has stopped reading.
  const std::string flood(1 << 20, '#');
  {
    SCOPED_TRACE("listener");
    TcpTransport listener(Role::kListen, "127.0.0.1", "0");
    listener.Configure();
    ByteCollector received;
    listener.StartReceiving(received.Receiver());
    RawSocket peer = RawSocket::ConnectTo(listener.BoundPort());
    ASSERT_TRUE(peer.Open());
    ::send(peer.Fd(), flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    EXPECT_TRUE(peer.ClosedByPeer());
    EXPECT_LE(received.Bytes().size(), FloodGuard::kBurstBytes);
    RawSocket again = RawSocket::ConnectTo(listener.BoundPort());
    ASSERT_TRUE(again.Open());
    EXPECT_TRUE(again.ClosedByPeer());
    listener.StopReceiving();

    // Closing and opening the port lifts the ban; no Configure is needed.
    listener.StartReceiving(received.Receiver());
    RawSocket next = RawSocket::ConnectTo(listener.BoundPort());
    ASSERT_TRUE(next.Open());
    SendAll(listener, "ok");
    EXPECT_EQ(next.Read(2), Bytes("ok"));
    listener.StopReceiving();
  }
  {
    SCOPED_TRACE("connector");
    RawListener peer;
    TcpTransport connector(Role::kConnect, "127.0.0.1", std::to_string(peer.Port()));
    connector.Configure();
    ByteCollector received;
    connector.StartReceiving(received.Receiver());
    RawSocket call = peer.Accept();
    ASSERT_TRUE(call.Open());
    ::send(call.Fd(), flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    EXPECT_TRUE(call.ClosedByPeer());
    // After an ordinary drop the connector would redial, but a flood keeps it silent until the
    // port is reopened.
    EXPECT_FALSE(peer.Accept(500ms).Open());
    connector.StopReceiving();
    connector.StartReceiving(received.Receiver());
    EXPECT_TRUE(peer.Accept().Open());
    connector.StopReceiving();
  }
}

// A game's own pace stays far inside the budget: a field every 30 ms for 3 s.
TEST(FloodGuardTest, AGamesPaceStaysInsideAFloodIsCut) {
  // The guard is given the time as an argument, so seconds pass here without sleeping.
  const auto start = FloodGuard::Clock::now();
  FloodGuard game;
  game.Reset(start);
  for (int pass = 0; pass < 100; ++pass) {
    // 64 bytes every 30 ms is about 2,100 bytes a second, 6,400 in all, the last of them at 2,970
    // ms.
    ASSERT_TRUE(game.Admit(64, start + std::chrono::milliseconds(30 * pass))) << pass;
  }
  // A burst after a stall is taken too, up to the burst's size.
  EXPECT_TRUE(game.Admit(FloodGuard::kBurstBytes - 1024, start + 60s));

  FloodGuard flood;
  flood.Reset(start);
  // The clock follows the bytes taken: 20 bytes a microsecond, so the second chunk of 512 arrives
  // at 25 µs. The loop ends at the first refusal.
  std::size_t taken = 0;
  while (flood.Admit(512, start + std::chrono::microseconds(taken / 20))) taken += 512;  // 20 MB/s
  EXPECT_LE(taken, FloodGuard::kBurstBytes + 1024);
  // Chunks are 512 bytes, so the refusal may come up to one chunk short of the full burst.
  EXPECT_GE(taken, FloodGuard::kBurstBytes - 512);
}

}  // namespace
}  // namespace astrion
