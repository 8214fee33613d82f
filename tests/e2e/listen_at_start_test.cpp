// A listening port is bound when the program starts: one that cannot be had
// is said on stderr, with a status of its own, before any screen.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "program_screens.h"
#include "support/loopback_port.h"

namespace astrion::e2e {
namespace {

TEST(ListenAtStart, APortThatCannotBeHadEndsTheProgramBeforeTheScreen) {
  // Another program holds this one.
  int heldPort = 0;
  const int holder = testing::ListenOnLoopback(1, heldPort);
  ASSERT_GE(holder, 0);
  const std::string taken = "listen:127.0.0.1:" + std::to_string(heldPort);

  struct Case {
    std::string device;
    std::string reason;
  };
  const Case cases[] = {
      {taken, "Address already in use"},
      {"listen:192.0.2.77:7010", "Cannot assign requested address"},  // not an address of this machine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Terminal t(Options().Arguments({"--mute", "--com2", "/dev/null", "--com1", c.device}));
    EXPECT_EQ(t.WaitForExit(10s), 75);
    EXPECT_EQ(t.ErrorOutput(), "astrion: --com1 " + c.device + ": the port cannot be listened on (" + c.reason + ")\n");
    EXPECT_EQ(t.Output().find("Astrion"), std::string::npos) << "no screen drawn";
  }
  ::close(holder);

  // A free port is held from the start: another program cannot take it.
  const int port = FreeLoopbackPort();
  Terminal game(Options().Arguments({"--mute", "--com1", "listen:127.0.0.1:" + std::to_string(port)}));
  ASSERT_TRUE(game.WaitFor([&] { return game.Output().size() > 0; }, 5s));
  const int late = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  EXPECT_NE(::bind(late, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(late);
}

}  // namespace
}  // namespace astrion::e2e
