/*
 * Checks how option words become a CommandLine. The words are taken from left to right, and the
 * first fault or request for help or version settles the action, whatever follows. The tests look
 * at the action before they rely on other fields, since error is the text for kError while ports
 * and brokers matter for kRun. The help text, the new-room text and the check of a single device
 * have functions of their own, tested apart from the parser.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/command_line.h"

namespace astrion {
namespace {

CommandLine Parse(std::vector<std::string_view> words) { return ParseCommandLine(words); }

TEST(CommandLine, NoOptionsRunsWithDetectedPortsAndSound) {
  const CommandLine line = Parse({});
  EXPECT_EQ(line.action, CommandLine::Action::kRun);
  EXPECT_FALSE(line.mute);
  for (const std::string& com : line.comOptions) EXPECT_TRUE(com.empty());
}

TEST(CommandLine, ValidOptionsFillTheirPorts) {
  // The ports come out of order and in both spellings, "--com2 DEVICE" and "--com4=DEVICE", so the
  // number in the option must choose the slot.
  const CommandLine line = Parse({"--com2", "tcp:example.org:7010", "--mute", "--com4=listen:7011",
                                  "--com1", "/dev/ttyUSB0", "--com3", "listen:127.0.0.1:65535"});
  ASSERT_EQ(line.action, CommandLine::Action::kRun) << line.error;
  EXPECT_TRUE(line.mute);
  // comOptions is indexed by the port number itself, so entry 0 belongs to no port and stays
  // empty.
  EXPECT_EQ(line.comOptions[0], "");
  EXPECT_EQ(line.comOptions[1], "/dev/ttyUSB0");
  EXPECT_EQ(line.comOptions[2], "tcp:example.org:7010");
  EXPECT_EQ(line.comOptions[3], "listen:127.0.0.1:65535");
  EXPECT_EQ(line.comOptions[4], "listen:7011");
}

TEST(CommandLine, TheFrontEndIsChosenUnlessNamed) {
  EXPECT_EQ(Parse({}).frontEnd, CommandLine::FrontEnd::kChosen);
  EXPECT_FALSE(Parse({}).aspect);
  // Repeating --window is allowed, unlike a repeated --com1 or --window together with --terminal.
  const CommandLine window = Parse({"--window", "--aspect", "--window"});
  ASSERT_EQ(window.action, CommandLine::Action::kRun) << window.error;
  EXPECT_EQ(window.frontEnd, CommandLine::FrontEnd::kWindow);
  EXPECT_TRUE(window.aspect);
  EXPECT_EQ(Parse({"--terminal"}).frontEnd, CommandLine::FrontEnd::kTerminal);
}

TEST(CommandLine, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(Parse({"--help", "--bogus"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(Parse({"--mute", "--version"}).action, CommandLine::Action::kVersion);
  // The first deciding word counts: the unknown option is reported although help is asked for
  // after it. Letter case matters as well, as -V is the version and -v below is an error.
  EXPECT_EQ(Parse({"--bogus", "--help"}).action, CommandLine::Action::kError);
  EXPECT_EQ(Parse({"-h"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(Parse({"--mute", "-V", "--bogus"}).action, CommandLine::Action::kVersion);
  EXPECT_EQ(Parse({"-v"}).action, CommandLine::Action::kError);
}

TEST(CommandLine, WrongOptionsGiveOneLineNamingTheFault) {
  struct Case {
    std::vector<std::string_view> words;
    std::string_view mustMention;
  };
  // The --mute after --com1 is not silently taken as its device. Port numbers are plain digits
  // from 1 to 65535: a plus sign or a trailing letter is a fault, and 99999999999999999999, too
  // large even for 64 bits, must be reported as out of range and not wrap into some port.
  const std::vector<Case> cases = {
      {{"--bogus"}, "'--bogus'"},
      {{"game.txt"}, "'game.txt'"},
      {{"--com5", "/dev/ttyS0"}, "'--com5'"},
      {{"--com0", "/dev/ttyS0"}, "'--com0'"},
      {{"--com1"}, "needs a DEVICE"},
      {{"--com1", "--mute"}, "'--mute' is not a device"},
      {{"--com1="}, "empty"},
      {{"--com1", "/dev/ttyS0", "--com1", "/dev/ttyS1"}, "twice"},
      {{"--mute=yes"}, "takes no value"},
      {{"--window=yes"}, "takes no value"},
      {{"--window", "--terminal"}, "exclude each other"},
      {{"--terminal", "--window"}, "exclude each other"},
      {{"--com2", "tcp:7010"}, "HOST:PORT"},
      {{"--com2", "tcp::7010"}, "host"},
      {{"--com2", "tcp:host:"}, "port number is missing"},
      {{"--com2", "tcp:host:0"}, "'0'"},
      {{"--com2", "tcp:host:65536"}, "'65536'"},
      {{"--com2", "tcp:host:99999999999999999999"}, "1 to 65535"},
      {{"--com2", "tcp:host:+80"}, "'+80'"},
      {{"--com2", "tcp:host:80x"}, "'80x'"},
      {{"--com3", "listen:"}, "port number is missing"},
      {{"--com3", "listen::7010"}, "empty address"},
      {{"--com3", "listen:-1"}, "'-1'"},
      {{"--com3", "listen:0.0.0.0:http"}, "'http'"},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.words);
    SCOPED_TRACE(std::string(c.words.front()));
    ASSERT_EQ(line.action, CommandLine::Action::kError);
    EXPECT_NE(line.error.find(c.mustMention), std::string::npos) << line.error;
    EXPECT_TRUE(line.error.starts_with("astrion: ")) << line.error;
    // The message is kept without a line end, so whoever prints it has to add one.
    EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
  }
}

TEST(CommandLine, RoomsTheirBrokersAndNewCodes) {
  // --broker may be repeated, and the list keeps the order given. A URL may leave out its port or
  // end in a slash. It is stored as written, and so are the blanks and capitals of the room code.
  const CommandLine line = Parse({"--com1", "room:Acid Bloom fox-lemon-polar-tiger-wasp-zebra", "--broker",
                                  "mqtt://127.0.0.1:1884", "--broker=mqtts://[::1]", "--broker", "mqtts://example.org/"});
  ASSERT_EQ(line.action, CommandLine::Action::kRun) << line.error;
  EXPECT_EQ(line.comOptions[1], "room:Acid Bloom fox-lemon-polar-tiger-wasp-zebra");
  EXPECT_EQ(line.brokers, (std::vector<std::string>{"mqtt://127.0.0.1:1884", "mqtts://[::1]", "mqtts://example.org/"}));
  EXPECT_EQ(Parse({"--new-room"}).action, CommandLine::Action::kNewRoom);
  // NewRoomText only builds text around its argument and does not check it: as a device,
  // room:acid-bloom is refused below.
  EXPECT_EQ(NewRoomText("acid-bloom"), "acid-bloom\nhttp://127.0.0.1:8080/#room=acid-bloom\n");

  struct Case {
    std::vector<std::string_view> words;
    std::string_view mustMention;
  };
  const std::vector<Case> cases = {
      {{"--com1", "room:acid-bloom"}, "not a room code"},
      {{"--com1", "room:"}, "not a room code"},
      {{"--broker"}, "needs a URL"},
      {{"--broker", "http://example.org"}, "'http://example.org'"},
      {{"--broker", "mqtt://"}, "'mqtt://'"},
      {{"--broker", "mqtt://host:0"}, "'mqtt://host:0'"},
      {{"--broker", "mqtt://host:"}, "'mqtt://host:'"},
      {{"--broker", "mqtts://[::1"}, "'mqtts://[::1'"},
      {{"--new-room=yes"}, "takes no value"},
  };
  for (const Case& c : cases) {
    const CommandLine wrong = Parse(c.words);
    SCOPED_TRACE(std::string(c.words.back()));
    ASSERT_EQ(wrong.action, CommandLine::Action::kError);
    EXPECT_NE(wrong.error.find(c.mustMention), std::string::npos) << wrong.error;
  }
}

TEST(CommandLine, PortBoundsAndBracketedHostsAreAccepted) {
  // An empty result means that the device is accepted. Colons inside brackets belong to the
  // address, so in tcp:[::1]:7010 only the colon after the bracket starts the port. A name without
  // a leading slash, such as ttyS0, passes too.
  for (std::string_view device : {"tcp:h:1", "tcp:h:65535", "tcp:[::1]:7010", "listen:[::]:7010",
                                  "listen:1", "/tmp/pty0", "ttyS0"}) {
    EXPECT_EQ(CheckComDevice(device), "") << device;
  }
}

TEST(CommandLine, HelpNamesTheOptionsAndTheStandInKeys) {
  // The folder is passed in and must appear in the text. Searching for pieces leaves the layout
  // around them free to change.
  const std::string usage = UsageText("/home/anna/.local/share/astrion");
  for (std::string_view needle : {"--com1 DEVICE", "--com4", "tcp:HOST:PORT", "listen:[ADDR:]PORT",
                                  "--mute", "-h, --help", "-V, --version", "--window", "--terminal", "--aspect", "F11", "status 69", "PgUp", "Space",
                                  "Enter stands in for", "Tab for Alt", "ESC", "80 x 25", "F1 solo game",
                                  "F5 hall of fame", "F7 credits", "astrion.hit",
                                  "/home/anna/.local/share/astrion"}) {
    EXPECT_NE(usage.find(needle), std::string::npos) << needle;
  }
}

}  // namespace
}  // namespace astrion
