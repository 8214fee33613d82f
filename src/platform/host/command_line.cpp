/*
 * Turns the program's words into a CommandLine in one pass from left to right, and builds the
 * texts for --help and --new-room. Device and broker values are checked while parsing, through
 * CheckComDevice and ParseBrokerUrl, so a bad one is reported before anything is opened. The
 * checks return an empty string for a good value and a message otherwise; the parser puts the
 * option's name before the message and Error wraps it into the final line. The first error ends
 * the pass.
 */
#include "platform/host/command_line.h"

#include <charconv>

#include "platform/host/room_code.h"
#include "platform/host/broker_address.h"

namespace astrion {

namespace {

constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kListenPrefix = "listen:";
constexpr std::string_view kRoomPrefix = "room:";
// Where ./scripts/web --serve serves the page.
constexpr std::string_view kPageAddress = "http://127.0.0.1:8080/";

// Returns an empty string for a good port. Parsing into an unsigned value refuses a minus sign,
// and the comparison with `end` refuses trailing characters, so "80a" fails although its digits
// parse.
std::string CheckPort(std::string_view port) {
  if (port.empty()) return "a port number is missing";
  unsigned value = 0;
  const char* end = port.data() + port.size();
  const auto [last, error] = std::from_chars(port.data(), end, value);
  if (error != std::errc{} || last != end || value < 1 || value > 65535) {
    return "port '" + std::string(port) + "' is not a number from 1 to 65535";
  }
  return {};
}

// The number N of "--comN", or 0.
int ComNumber(std::string_view option) {
  constexpr std::string_view kCom = "--com";
  // Exactly one character may follow "--com": "--com3" gives 3, while "--com10" is too long and
  // "--com5" is out of range, so both give 0 and end up as unknown options.
  if (option.size() != kCom.size() + 1 || !option.starts_with(kCom)) return 0;
  const char digit = option.back();
  return digit >= '1' && digit <= '4' ? digit - '0' : 0;
}

// Starts from a fresh CommandLine, so options accepted before the error are dropped from the
// result.
CommandLine Error(std::string message) {
  CommandLine result;
  result.action = CommandLine::Action::kError;
  result.error = "astrion: " + std::move(message) + " (try --help)";
  return result;
}

}  // namespace

// Checks the form only; nothing is opened or looked up. Text with none of the three prefixes
// counts as a device path, and is refused only when it is empty or starts with a dash.
std::string CheckComDevice(std::string_view device) {
  if (device.empty()) return "the device is empty";
  if (device.starts_with(kTcpPrefix)) {
    const std::string_view rest = device.substr(kTcpPrefix.size());
    // The last colon, so that a bracketed IPv6 address may hold colons.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return "tcp: needs HOST:PORT";
    if (colon == 0) return "tcp: needs a host before the port";
    // For "tcp:[::1]:5000" the rest is "[::1]:5000", its last colon is at index 5, and "5000" goes
    // to CheckPort.
    return CheckPort(rest.substr(colon + 1));
  }
  if (device.starts_with(kListenPrefix)) {
    const std::string_view rest = device.substr(kListenPrefix.size());
    const std::size_t colon = rest.rfind(':');
    // The address is optional here, unlike for tcp: without a colon the whole rest is the port, as
    // in "listen:5000".
    if (colon == std::string_view::npos) return CheckPort(rest);
    if (colon == 0) return "listen: has an empty address before the port";
    return CheckPort(rest.substr(colon + 1));
  }
  if (device.starts_with(kRoomPrefix)) {
    if (!ParseRoomCode(device.substr(kRoomPrefix.size()))) {
      return "room: '" + std::string(device.substr(kRoomPrefix.size())) +
             "' is not a room code (8 words, as astrion --new-room prints them)";
    }
    return {};
  }
  // Catches a forgotten device: in "--com1 --mute" the parser takes "--mute" as the value of
  // --com1, and this turns it into an error instead of a path.
  if (device.front() == '-') return std::string("'").append(device).append("' is not a device");
  return {};
}

// --help and --version return at once, so words after them are not examined, but an error before
// them wins. --new-room only sets the action and parsing goes on, so a later mistake is still
// reported and a later --help replaces it.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view word = arguments[i];
    if (word == "--help" || word == "-h") {
      result.action = CommandLine::Action::kHelp;
      return result;
    }
    if (word == "--version" || word == "-V") {
      result.action = CommandLine::Action::kVersion;
      return result;
    }
    if (word == "--mute") {
      result.mute = true;
      continue;
    }
    if (word == "--new-room") {
      result.action = CommandLine::Action::kNewRoom;
      continue;
    }
    if (word == "--broker" || word.starts_with("--broker=")) {
      std::string_view url;
      // "--broker" has 8 characters, so a longer word has its '=' at index 8 and the URL from
      // index 9. "--broker=" gives an empty URL, which ParseBrokerUrl refuses.
      if (word.size() > 8) {
        url = word.substr(9);
      } else if (i + 1 == arguments.size()) {
        return Error("--broker needs a URL");
      } else {
        // Advancing `i` consumes the URL, so the loop does not read it as an option of its own.
        url = arguments[++i];
      }
      if (!ParseBrokerUrl(url)) {
        return Error("--broker: '" + std::string(url) + "' is not mqtt://HOST[:PORT] or mqtts://HOST[:PORT]");
      }
      result.brokers.emplace_back(url);
      continue;
    }
    if (word == "--aspect") {
      result.aspect = true;
      continue;
    }
    if (word == "--window" || word == "--terminal") {
      const auto named = word == "--window" ? CommandLine::FrontEnd::kWindow : CommandLine::FrontEnd::kTerminal;
      // Naming the same front end twice is accepted; only two different ones clash.
      if (result.frontEnd != CommandLine::FrontEnd::kChosen && result.frontEnd != named) {
        return Error("--window and --terminal exclude each other");
      }
      result.frontEnd = named;
      continue;
    }
    // "--comN DEVICE" or "--comN=DEVICE".
    std::string_view device;
    bool hasDevice = false;
    if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
      // The split is at the first '=', so a device may itself contain that character. From here on
      // `word` is the bare option name, which the messages below quote.
      device = word.substr(equals + 1);
      word = word.substr(0, equals);
      hasDevice = true;
    }
    const int number = ComNumber(word);
    if (number == 0) {
      // These options matched above only as whole words, so one that arrives here carried a value,
      // as in "--mute=1". Without this test it would be called unknown.
      if (hasDevice && (word == "--mute" || word == "--help" || word == "--version" || word == "--window" ||
                        word == "--terminal" || word == "--aspect")) {
        return Error(std::string(word) + " takes no value");
      }
      if (hasDevice && word == "--new-room") {
        return Error(std::string(word) + " takes no value");
      }
      if (!word.starts_with('-')) return Error("unexpected argument '" + std::string(word) + "'");
      return Error("unknown option '" + std::string(word) + "'");
    }
    if (!hasDevice) {
      if (i + 1 == arguments.size()) return Error(std::string(word) + " needs a DEVICE");
      device = arguments[++i];
    }
    const auto index = static_cast<std::size_t>(number);
    // An empty string marks a port not yet named. That works because CheckComDevice refuses an
    // empty device, so a stored one is never empty.
    if (!result.comOptions[index].empty()) return Error(std::string(word) + " is given twice");
    if (const std::string problem = CheckComDevice(device); !problem.empty()) {
      return Error(std::string(word) + ": " + problem);
    }
    result.comOptions[index] = std::string(device);
  }
  return result;
}

// The code follows '#' in the link, and browsers do not send that part of an address to the
// server.
std::string NewRoomText(std::string_view code) {
  return std::string(code) + "\n" + std::string(kPageAddress) + "#room=" + std::string(code) + "\n";
}

// `dataFolder` may be empty, and the usual location is then shown. The folder appears only in the
// closing paragraph about the hall of fame.
std::string UsageText(std::string_view dataFolder) {
  const std::string folder = dataFolder.empty() ? std::string("~/.local/share/astrion") : std::string(dataFolder);
  return "Usage: astrion [OPTION]...\n"
         "Astrion Vuvav 3O, a search game in a cube of 10 x 10 x 10 cells.\n"
         "\n"
         "Options:\n"
         "  --com1 DEVICE ... --com4 DEVICE\n"
         "                  what COM1..COM4 are; naming any replaces the serial\n"
         "                  devices found on this machine. DEVICE is\n"
         "                    a device path      /dev/ttyUSB0, /dev/ttyS0, a pty\n"
         "                    tcp:HOST:PORT      connect to a peer\n"
         "                    listen:[ADDR:]PORT wait for one peer (ADDR: all)\n"
         "                    room:CODE          meet the other player in a room,\n"
         "                                       through an MQTT broker, sealed\n"
         "  --new-room      print a fresh room code and the page's link to it\n"
         "  --broker URL    the broker of rooms, mqtt://HOST[:PORT] or\n"
         "                  mqtts://HOST[:PORT] (again for more; default: public\n"
         "                  brokers with TLS)\n"
         "  --window        play in a window of its own (the default when started\n"
         "                  from a desktop, without a terminal)\n"
         "  --terminal      play in this terminal\n"
         "  --aspect        in the window, stretch the picture to the 4:3 of a\n"
         "                  VGA monitor\n"
         "  --mute          no sound\n"
         "  -h, --help      show this help and leave\n"
         "  -V, --version   show the version and leave\n"
         "\n"
         "The game needs a terminal of at least 80 x 25 characters, or --window.\n"
         "\n"
         "Main menu:\n"
         "  F1 solo game   F2, F3 two players   F4 your name   F5 hall of fame\n"
         "  F6 help        F7 credits           ESC leave the program\n"
         "\n"
         "Keys in the game:\n"
         "  arrows, PgUp, PgDn  move the search cursor\n"
         "  Space               change the view\n"
         "  Ctrl or Enter       query the buoy\n"
         "  Alt or Tab          set or clear a marker\n"
         "  ESC                 leave the game, a screen, or the program\n"
         "Keys act when released. Ctrl or Alt alone is seen in the window and by\n"
         "terminals that speak the kitty keyboard protocol; Enter stands in for Ctrl\n"
         "and Tab for Alt everywhere. In other terminals Alt+1 ... Alt+7 stand in\n"
         "for F1 ... F7 too, for terminals that keep an F-key for themselves; the\n"
         "terminal's title names these stand-ins. F11 switches the window to full\n"
         "screen.\n"
         "\n"
         "Hall of fame: astrion.hit in the folder the game is started in. The\n"
         "astrion command starts it in " + folder + ",\n"
         "and copies the starting hall of fame there the first time.\n";
}

}  // namespace astrion
