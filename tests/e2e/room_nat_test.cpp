// Two players behind NAT, each in a network namespace of its own whose
// router masquerades and lets nothing in that the player did not start; the
// broker in a third namespace. No port is opened, and the game plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "broker_listener.h"
#include "platform/host/room_code.h"
#include "program_screens.h"
#include "room_support.h"

namespace astrion::e2e {
namespace {

// True only if the shell could be run and its last status was 0.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// internet: the broker on 10.77.0.1. natA, natB: routers with one leg in the
// internet (10.77.1.2, 10.77.2.2) and the same private network behind each
// (192.168.7.0/24), masquerading; a, b: the players at 192.168.7.2.
class NatWorld {
 public:
  // The process id keeps the names of parallel runs apart. Cut to five digits, 1234567 becomes
  // 34567, and the longest interface name, such as av34567-ia, stays below Linux's limit of 15
  // characters.
  NatWorld() : tag_(std::to_string(::getpid() % 100000)) {
    // With "set -e" the first failing command ends the script with a status other than 0. The
    // RULES text is unquoted, so the shell fills in $t and $side before nft reads it. Both players
    // have the same private address, so only the masquerading lets the broker tell them apart and
    // answer them.
    const std::string script = R"(set -e
t=)" + tag_ + R"(
ip netns add av$t-inet; ip netns add av$t-nata; ip netns add av$t-natb; ip netns add av$t-a; ip netns add av$t-b
ip -n av$t-inet link set lo up
ip -n av$t-inet addr add 10.77.0.1/32 dev lo
for side in a b; do
  n=1; [ $side = b ] && n=2
  ip link add av$t-i$side netns av$t-inet type veth peer name av$t-o$side netns av$t-nat$side
  ip -n av$t-inet addr add 10.77.$n.1/24 dev av$t-i$side
  ip -n av$t-inet link set av$t-i$side up
  ip -n av$t-nat$side addr add 10.77.$n.2/24 dev av$t-o$side
  ip -n av$t-nat$side link set av$t-o$side up
  ip -n av$t-nat$side link set lo up
  ip -n av$t-nat$side route add default via 10.77.$n.1
  ip link add av$t-h$side netns av$t-nat$side type veth peer name av$t-p$side netns av$t-$side
  ip -n av$t-nat$side addr add 192.168.7.1/24 dev av$t-h$side
  ip -n av$t-nat$side link set av$t-h$side up
  ip -n av$t-$side addr add 192.168.7.2/24 dev av$t-p$side
  ip -n av$t-$side link set av$t-p$side up
  ip -n av$t-$side link set lo up
  ip -n av$t-$side route add default via 192.168.7.1
  ip netns exec av$t-nat$side sysctl -qw net.ipv4.ip_forward=1
  ip netns exec av$t-nat$side nft -f - <<RULES
table ip nat {
  chain out {
    type nat hook postrouting priority 100;
    oifname "av$t-o$side" masquerade
  }
}
table inet guard {
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "av$t-h$side" accept
  }
  chain input {
    type filter hook input priority 0; policy drop;
    ct state established,related accept
    iifname "lo" accept
  }
}
RULES
done
)";
    // A failure is kept rather than thrown, so that the destructor still runs and removes whatever
    // part was built.
    ready_ = Shell(script);
  }
  ~NatWorld() {
    // Deleting a namespace takes its veth interfaces along. Errors are dropped, since after a
    // partial set-up some of the names don't exist.
    Shell("for n in inet nata natb a b; do ip netns del av" + tag_ + "-$n 2>/dev/null; done; true");
  }
  bool Ready() const { return ready_; }
  // Must match the names in the script: "a" gives av34567-a for the tag 34567.
  std::string Namespace(const std::string& name) const { return "av" + tag_ + "-" + name; }

 private:
  std::string tag_;
  bool ready_ = false;
};

// The terminal starts ip, which runs the game inside the namespace: ip netns exec av34567-a, then
// the binary and its own arguments.
Options InNamespace(const std::string& netns, std::vector<std::string> arguments) {
  std::vector<std::string> words = {"netns", "exec", netns, ASTRION_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return Options().Program("/usr/sbin/ip").Arguments(words);
}

TEST(RoomsBehindNat, TwoPlayersWhoseRoutersLetNothingInPlayThroughABrokerOutside) {
  if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  // Declared before the broker and the terminals, so it is destroyed after them, when their
  // processes no longer need the namespaces.
  NatWorld world;
  ASSERT_TRUE(world.Ready()) << "network namespaces, veth pairs and nftables are needed";
  LocalBroker broker(world.Namespace("inet"), "10.77.0.1");
  const std::string code = RoomCodeText(FreshRoomSecret());
  const std::vector<std::string> arguments = RoomArguments(code, broker.Url());
  Terminal client(InNamespace(world.Namespace("a"), arguments));
  Terminal server(InNamespace(world.Namespace("b"), arguments));

  ASSERT_TRUE(WaitForMenu(client, kFirstMenu)) << client.ErrorOutput();
  ASSERT_TRUE(WaitForMenu(server, kFirstMenu)) << server.ErrorOutput();
  ASSERT_TRUE(EnterName(client, "Klara"));
  ASSERT_TRUE(EnterName(server, "Sven"));
  ASSERT_TRUE(AnswerSetUp(client, "n"));
  ASSERT_TRUE(AnswerSetUp(server, "j"));
  ASSERT_TRUE(WaitForText(server, 12, 1, "Ebene 9: OK!", 20s));
  ASSERT_TRUE(client.WaitFor([&] { return GameScreenShown(client); }, 20s)) << client.Dump();
  ASSERT_TRUE(server.WaitFor([&] { return GameScreenShown(server); }, 20s)) << server.Dump();
  // The name was typed only at the server's terminal, so seeing it here shows that data crossed
  // both routers.
  EXPECT_EQ(client.Text(22, 1, 16), "Sven ist am Zug!");
  // One search by the server must raise its count on the client's screen to 1, which shows that
  // moves arrive too, not just the set-up.
  server.Tap(Key::kEnter);
  ASSERT_TRUE(WaitForText(client, 20, 40, "Sven (Suchzüge): 1 ", 10s));
  // One after the other: the client has already exited when the server leaves, and the server must
  // still reach the hall of fame, the menu and status 0.
  for (Terminal* t : {&client, &server}) {
    ASSERT_TRUE(LeaveToMenu(*t));
    t->Tap(Key::kEsc);
    EXPECT_EQ(t->WaitForExit(5s), 0);
  }
}

}  // namespace
}  // namespace astrion::e2e
