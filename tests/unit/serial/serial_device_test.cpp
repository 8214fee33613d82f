/*
 * Runs the serial device against a pseudo-terminal, with the device on the slave side and the test
 * acting as the far end of the cable on the master. It covers the line settings, bytes in both
 * directions, what is kept or discarded around configuring and stopping, and giving up when the
 * line is full. Received bytes arrive through a callback into a collector, on which the test waits
 * with a bound. The last test uses paths that are no terminal and needs no pseudo-terminal.
 */
#include "platform/host/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/virtual_platform.h"
#include "unit/serial/byte_collector.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;
using testing::ByteCollector;
using testing::TempDir;

// A pseudo-terminal: the device under test opens the slave by its path, the
// test plays the far end of the cable on the master.
class PtyPair {
 public:
  // The slave can be opened only after grantpt and unlockpt have succeeded. On any failure the
  // path stays empty and Ready is false; the constructor still completes, so the destructor closes
  // a master that was opened.
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    std::array<char, 128> name{};
    if (::ptsname_r(master_, name.data(), name.size()) == 0) slavePath_ = name.data();
  }
  ~PtyPair() {
    if (master_ >= 0) ::close(master_);
  }
  // A copy would close the same descriptor a second time, by when the number may belong to another
  // file.
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ready() const { return master_ >= 0 && !slavePath_.empty(); }
  const std::string& SlavePath() const { return slavePath_; }

  void Write(const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Whatever arrives within `bound`, at most `count` bytes.
  std::vector<std::uint8_t> Read(std::size_t count, std::chrono::milliseconds bound = 5s) {
    std::vector<std::uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // One deadline covers the whole call, and the time left is worked out anew for each poll, so
    // bytes that trickle in cannot stretch the bound.
    while (got.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd readable{master_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
      std::array<std::uint8_t, 512> chunk{};
      // Reads no more than is still wanted, so bytes beyond count stay in the terminal for the
      // next call.
      const ssize_t n = ::read(master_, chunk.data(), std::min(chunk.size(), count - got.size()));
      if (n <= 0) break;
      got.insert(got.end(), chunk.begin(), chunk.begin() + n);
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string slavePath_;
};

// Includes the values a terminal may act on in other modes, such as 0x03, 0x0D, 0x11 and 0x13.
std::vector<std::uint8_t> EveryByteValue() {
  std::vector<std::uint8_t> bytes(256);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

class SerialDeviceOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so the tests can rely on a valid slave
    // path.
    if (!pty.Ready()) GTEST_SKIP() << "no pseudo-terminals on this host";
  }
  PtyPair pty;
};

TEST_F(SerialDeviceOnPty, ConfigureSetsNineSixHundredEightNOneRawWithoutFlowControl) {
  SerialDevice device(pty.SlavePath());
  device.Configure();

  // Settings belong to the terminal and not to a descriptor, so a second open of the slave sees
  // what the device set. The device stays alive meanwhile, which keeps the slave side in use.
  const int slave = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  termios settings{};
  ASSERT_EQ(::tcgetattr(slave, &settings), 0);
  ::close(slave);

  EXPECT_EQ(::cfgetispeed(&settings), static_cast<speed_t>(B9600));
  EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B9600));
  // The character size is a field of several bits, so it is masked and compared whole; testing the
  // CS8 bits alone would not prove the field is right in general.
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP), 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
}

// Every byte value, control bytes included, crosses unchanged both ways; an
// echo or a line-ending translation would put other bytes on the master.
TEST_F(SerialDeviceOnPty, CarriesEveryByteValueBothWaysUnchanged) {
  SerialDevice device(pty.SlavePath());
  device.Configure();
  ByteCollector received;
  device.StartReceiving(received.Receiver());

  const std::vector<std::uint8_t> bytes = EveryByteValue();
  pty.Write(bytes);
  EXPECT_EQ(received.WaitFor(bytes.size()), bytes);

  for (const std::uint8_t byte : bytes) ASSERT_TRUE(device.Send(byte, 100ms));
  // Asks for one byte more than was sent. An echo of the earlier input or an added line-ending
  // byte would then show as a 257th; with none, the read ends at its 300 ms bound.
  EXPECT_EQ(pty.Read(bytes.size() + 1, 300ms), bytes);
  // The collector is destroyed before the device, and the callback points into it, so receiving
  // has to stop before the test ends.
  device.StopReceiving();
}

TEST_F(SerialDeviceOnPty, ConfigureDiscardsEarlierInputAndKeepsWhatFollows) {
  SerialDevice device(pty.SlavePath());
  device.Configure();
  pty.Write({'o', 'l', 'd'});
  std::this_thread::sleep_for(20ms);  // let the pty hand the bytes to the slave side
  device.Configure();
  pty.Write({'n', 'e', 'w'});

  ByteCollector received;
  device.StartReceiving(received.Receiver());
  EXPECT_EQ(received.WaitFor(3), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
  // WaitFor returns as soon as three bytes are there; the pause gives any late leftover of "old"
  // time to arrive and be counted.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(received.Bytes().size(), 3u);
  device.StopReceiving();
}

TEST_F(SerialDeviceOnPty, NoByteIsHandedOverAfterStopReceivingAndARestartReceivesAgain) {
  SerialDevice device(pty.SlavePath());
  device.Configure();
  ByteCollector first;
  device.StartReceiving(first.Receiver());
  pty.Write({1});
  ASSERT_EQ(first.WaitFor(1).size(), 1u);
  device.StopReceiving();

  // Sent while nobody receives. It must not reach the first collector, yet it is not lost: it
  // waits in the terminal and comes out ahead of 3 after the restart. Only Configure discards
  // waiting input.
  pty.Write({2});
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(first.Bytes(), std::vector<std::uint8_t>{1});

  ByteCollector second;
  device.StartReceiving(second.Receiver());
  pty.Write({3});
  EXPECT_EQ(second.WaitFor(2), (std::vector<std::uint8_t>{2, 3}));
  device.StopReceiving();
}

// Nobody reads the far end: the line fills up, and Send gives up after its
// bound instead of blocking; once the far end reads, the line takes bytes again.
TEST_F(SerialDeviceOnPty, SendGivesUpAfterItsBoundWhenTheLineIsFull) {
  SerialDevice device(pty.SlavePath());
  device.Configure();
  constexpr auto kBound = 20ms;
  bool gaveUp = false;
  // The size of the terminal's buffer is up to the host, so bytes are sent until one is refused.
  // The limit of 1048576 tries keeps the loop finite if that does not happen.
  for (int i = 0; i < (1 << 20) && !gaveUp; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!device.Send('x', kBound)) {
      gaveUp = true;
      // A refusal must have used up its whole 20 ms; returning sooner would mean that Send did not
      // wait for room.
      EXPECT_GE(std::chrono::steady_clock::now() - start, kBound);
    }
  }
  ASSERT_TRUE(gaveUp);
  EXPECT_FALSE(pty.Read(4096, 200ms).empty());
  EXPECT_TRUE(device.Send('y', kBound));
}

TEST(SerialDeviceDeadLine, DeviceThatCannotBeUsedSendsNothingAndReceivesNothing) {
  TempDir folder;
  { std::ofstream(folder / "plain-file") << "not a terminal"; }
  // A path that does not exist, a regular file that opens but is no terminal, and a directory.
  const std::string paths[] = {
      (folder / "no-such-device").string(),
      (folder / "plain-file").string(),
      folder.Path().string(),
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    SerialDevice device(path);
    device.Configure();
    ByteCollector received;
    device.StartReceiving(received.Receiver());
    EXPECT_FALSE(device.Send('a', 100ms));
    device.StopReceiving();
    EXPECT_TRUE(received.Bytes().empty());
  }
  // The file must hold its old text, which shows that the device did not write the 'a' into
  // something that merely could be opened.
  std::ifstream file(folder / "plain-file");
  std::string content;
  std::getline(file, content);
  EXPECT_EQ(content, "not a terminal");
}

}  // namespace
}  // namespace astrion
