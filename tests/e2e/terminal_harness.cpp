/*
 * Launches a program on a pseudo-terminal and stands in for the user's terminal, keeping the
 * screen in libvterm. The constructor prepares the folder and the emulator before it launches the
 * child. From then on output is taken in only while a waiting or writing method runs, because
 * Terminal has no thread of its own. Pump reads both descriptors, and Consume scans the bytes for
 * queries, has OnSequence answer them through Write, and then feeds libvterm. Write may call Pump
 * in turn when the child's input is full. PtyCable is independent of this and relays between two
 * pseudo-terminals on its own thread.
 */
#include "terminal_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/child_process.h"

namespace astrion::e2e {

namespace {

// Ordered by PC colour number, because Cga returns the position of the match. Only exact values
// count: AA 55 00 is colour 6, while AA 55 01 is none.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// ANSI colour order (black red green yellow blue magenta cyan white) to the
// PC's (black blue green cyan red magenta brown grey), in both halves.
constexpr std::array<int, 8> kAnsiToCga = {0, 4, 2, 6, 1, 5, 3, 7};

// The 256-colour palette's entries that stand for the 16 VGA colours.
constexpr std::array<int, 16> kPalette256OfCga = {16, 19, 34, 37, 124, 127, 130, 248,
                                                  240, 63, 83, 87, 203, 207, 227, 231};

// Legacy terminals tell a lone ESC from a sequence by a pause after it.
constexpr Millis kLoneEscapePause{40};

// Keeps a descriptor out of programs launched later, which would otherwise hold it open.
void SetCloseOnExec(int fd) { ::fcntl(fd, F_SETFD, FD_CLOEXEC); }
// Reads the present flags first, so that only O_NONBLOCK is added and the others stay.
void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Picks the length by the size of the code point, then spreads its bits six at a time over the
// trailing bytes. For example ä, U+00E4, gives 0xC0 | 3 = 0xC3 and 0x80 | 0x24 = 0xA4.
void AppendUtf8(std::string& out, char32_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The lead byte fixes how many trailing bytes follow, each adding six bits: C3 97 gives (3 << 6) |
// 0x17 = 0xD7, the sign ×. Bytes are not validated, and a sequence cut off at the end of the text
// yields what was gathered so far.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    std::uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    ++i;
    for (; extra > 0 && i < text.size(); --extra, ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
    }
    out += static_cast<char32_t>(c);
  }
  return out;
}

// The default flags are tested first, because libvterm sets them on top of an indexed or RGB
// value. A default colour therefore keeps index -1 and has no PC number.
Colour FromVterm(const VTermColor& c) {
  Colour colour;
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return colour;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    colour.kind = Colour::Kind::kIndexed;
    colour.index = c.indexed.idx;
  } else {
    colour.kind = Colour::Kind::kRgb;
    colour.red = c.rgb.red;
    colour.green = c.rgb.green;
    colour.blue = c.rgb.blue;
  }
  return colour;
}

}  // namespace

// The three ways of naming a colour lead to one number. Index 9, bright red, gives kAnsiToCga[1] =
// 4 plus 8 = 12; palette index 130 is found at position 6; RGB AA 55 00 is also 6.
int Colour::Cga() const {
  if (kind == Kind::kIndexed && index >= 0 && index < 16) {
    return kAnsiToCga[static_cast<std::size_t>(index % 8)] + (index >= 8 ? 8 : 0);
  }
  if (kind == Kind::kIndexed) {
    for (std::size_t i = 0; i < kPalette256OfCga.size(); ++i) {
      if (kPalette256OfCga[i] == index) return static_cast<int>(i);
    }
  }
  if (kind == Kind::kRgb) {
    for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
      if (kVgaPalette[i] == std::array<std::uint8_t, 3>{red, green, blue}) return static_cast<int>(i);
    }
  }
  return -1;
}

// libvterm's callbacks, which see what the program does to the terminal's state.
struct TerminalCallbacks {
  // Must return 1: libvterm takes over a new property value only if the callback accepts it, and
  // the switch to the alternate screen depends on that.
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* terminal = static_cast<Terminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) terminal->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) terminal->alternateScreen_ = value->boolean != 0;
    return 1;
  }
  static void DropOutput(const char*, std::size_t, void*) {}  // the harness answers itself
};

namespace {
// The entries go by position, and the fourth is libvterm's slot for property changes. The table is
// static because libvterm keeps the pointer rather than a copy.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, &TerminalCallbacks::SetTermProp, nullptr, nullptr, nullptr, nullptr,
};
}  // namespace

// A folder given in the options is used as it is and outlives the object; a temporary one is
// marked as owned, and the destructor removes it. All files and the emulator must be ready before
// Start, since the child may read and write at once.
Terminal::Terminal(Options options) : options_(std::move(options)) {
  if (options_.folder) {
    folder_ = *options_.folder;
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "astrion-e2e-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    ownFolder_ = true;
  }
  // Explicit content takes precedence, even when installHallOfFame is false.
  if (options_.hallOfFame) {
    std::ofstream(folder_ / "astrion.hit", std::ios::binary) << *options_.hallOfFame;
  } else if (options_.installHallOfFame) {
    const std::filesystem::path start = std::filesystem::path(ASTRION_DATA_DIR) / "astrion.hit";
    // Without a starting file the folder is simply left without one, and the program meets that
    // case itself.
    if (std::filesystem::exists(start)) {
      std::filesystem::copy_file(start, folder_ / "astrion.hit",
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // libvterm takes rows before columns, the reverse of Options::Size and Resize.
  vterm_ = vterm_new(options_.rows, options_.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &TerminalCallbacks::DropOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Without this libvterm has no alternate buffer and refuses the switch, so alternateScreen_
  // would stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  Start();
}

// The child goes first, so that nothing still runs in the folder when it is removed.
Terminal::~Terminal() {
  child_.reset();  // killed and reaped if still running
  if (errorPipe_ >= 0) ::close(errorPipe_);
  if (vterm_ != nullptr) vterm_free(vterm_);
  if (ownFolder_) {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

// Stderr gets a pipe of its own, so that messages can be checked apart from the screen. The parent
// closes its copy of the write end after the launch; otherwise the pipe would never report its
// end.
void Terminal::Start() {
  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  process::LaunchOptions launch;
  launch.argv = {options_.program.value_or(ASTRION_BINARY)};
  launch.argv.insert(launch.argv.end(), options_.arguments.begin(), options_.arguments.end());
  launch.folder = folder_;
  launch.rows = options_.rows;
  launch.columns = options_.columns;
  launch.Set("TERM", "xterm-256color").Unset("COLORTERM");
  // A terminal known to blink SGR 5 (VTE names itself so), and not inside a
  // multiplexer, whatever the tests run in.
  launch.Set("VTE_VERSION", "7600");
  for (const char* name : {"TMUX", "STY", "KONSOLE_VERSION", "MLTERM"}) launch.Unset(name);
  if (options_.colourTerm) launch.Set("COLORTERM", *options_.colourTerm);
  for (const auto& [name, value] : options_.environment) launch.Set(name, value);
  // With stderrToTerminal the pipe is not handed to the child, so ErrorOutput stays empty and the
  // messages arrive in Output.
  if (!options_.stderrToTerminal) launch.error = process::StandardDescriptor::From(errorPipe[1]);
  child_ = std::make_unique<process::ChildProcess>(launch);
  ::close(errorPipe[1]);
  errorPipe_ = errorPipe[0];
  SetNonBlocking(errorPipe_);
  pid_ = child_->Pid();
  master_ = child_->Master();
}

// The one place where running_ and exitStatus_ change, so the two agree. Without block it only
// looks whether the child has ended and leaves both alone if not.
void Terminal::Reap(bool block) {
  const std::optional<int> status = block ? child_->Wait() : child_->Reap();
  if (status) {
    running_ = false;
    exitStatus_ = status;
  }
}

// Does one poll and at most one ordinary read of each descriptor, so callers loop. An interrupted
// poll returns without data, and a master_ of -1 is ignored by poll.
void Terminal::Pump(Millis wait) {
  std::array<pollfd, 2> fds = {{{master_, POLLIN, 0}, {errorPipe_, POLLIN, 0}}};
  const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
  if (ready < 0) return;
  std::array<char, 4096> buffer;
  if (errorPipe_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
    const ssize_t n = ::read(errorPipe_, buffer.data(), buffer.size());
    if (n > 0) errors_.append(buffer.data(), static_cast<std::size_t>(n));
  }
  if (master_ >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    const ssize_t n = ::read(master_, buffer.data(), buffer.size());
    if (n > 0) {
      // On Linux a master whose slave side is closed fails with EIO instead of reading 0, so every
      // error except "try again" and "interrupted" counts as the end.
      Consume(buffer.data(), static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // The slave side is closed: the program is gone. Collect stderr too.
      Reap(true);
      // The child has been reaped, so what it wrote to stderr is already in the pipe; the loop
      // empties it beyond the single read above.
      for (;;) {
        const ssize_t e = ::read(errorPipe_, buffer.data(), buffer.size());
        if (e <= 0) break;
        errors_.append(buffer.data(), static_cast<std::size_t>(e));
      }
      // From here on Write does nothing and WaitFor stops waiting. The descriptor itself came from
      // child_ and is not closed here.
      master_ = -1;
    }
  }
  if (master_ < 0 && running_) Reap(true);
}

// The scanner's state lives in members, because a read may end anywhere: "ESC [ ? 2" in one call
// and "026h" in the next still form one sequence.
void Terminal::Consume(const char* bytes, std::size_t count) {
  output_.append(bytes, count);
  // Scan first, so answers go out in the order of the queries; then show.
  for (std::size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    switch (scan_) {
      case ScanState::kGround:
        if (c == '\x1b') scan_ = ScanState::kEscape;
        break;
      case ScanState::kEscape:
        if (c == '[') {
          scan_ = ScanState::kCsi;
          sequence_.clear();
        } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
          // These open strings such as titles or device control. Their content is skipped, so that
          // text inside is not mistaken for a query.
          scan_ = ScanState::kString;
        } else {
          // A second ESC starts over; any other character ends the short escape as far as the
          // scanner is concerned.
          scan_ = c == '\x1b' ? ScanState::kEscape : ScanState::kGround;
        }
        break;
      case ScanState::kCsi:
        // Bytes 0x40 to 0x7E end a control sequence. For "ESC [ ? 2026 $ p" the leader is '?', the
        // parameters are "2026$" and the final is 'p'.
        if (c >= 0x40 && c <= 0x7E) {
          char leader = 0;
          std::string parameters = sequence_;
          if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>' ||
                                      parameters[0] == '<' || parameters[0] == '=')) {
            leader = parameters[0];
            parameters.erase(0, 1);
          }
          // Back to ground before the call, because an answer may go through Write and Pump into
          // Consume again. For the same reason the parameters are a copy of sequence_.
          scan_ = ScanState::kGround;
          OnSequence(leader, parameters, c);
        } else if (c == '\x1b') {
          // An ESC inside an unfinished sequence abandons it and begins a new one.
          scan_ = ScanState::kEscape;
        } else {
          sequence_ += c;
        }
        break;
      case ScanState::kString:
        // A string ends at BEL or at ESC followed by a backslash; after an ESC with anything else
        // the scanner stays in the string.
        if (c == '\x07') scan_ = ScanState::kGround;
        if (c == '\x1b') scan_ = ScanState::kStringEscape;
        break;
      case ScanState::kStringEscape:
        scan_ = c == '\\' ? ScanState::kGround : ScanState::kString;
        break;
    }
  }
  vterm_input_write(vterm_, bytes, count);
  vterm_screen_flush_damage(screen_);
}

// Plays the terminal's part for the sequences that need an answer or are tracked here. The kitty
// queries stay unanswered for a legacy terminal, while both kinds answer the device attributes
// query, so a program that sends both can tell from the second answer that no first one will come.
void Terminal::OnSequence(char leader, const std::string& parameters, char final) {
  const bool kitty = options_.kind == TerminalKind::kKitty;
  if (final == 'c' && leader == 0 && (parameters.empty() || parameters == "0")) {
    Write("\x1b[?62;22c");  // a VT220 with colour
  } else if (final == 'u' && leader == '?' && parameters.empty()) {
    if (kitty) Write("\x1b[?" + std::to_string(KittyFlags()) + "u");
  } else if (final == 'u' && leader == '>') {
    // Pushes and pops are counted for both kinds, though only a kitty terminal keeps the flags, so
    // a test can compare the two counts on either.
    ++kittyPushes_;
    if (kitty) kittyStack_.push_back(parameters.empty() ? 0 : std::atoi(parameters.c_str()));
  } else if (final == 'u' && leader == '<') {
    // A missing number means one. "ESC [ < 2 u" takes up to two entries off the stack but counts
    // as one pop; an empty stack is left as it is.
    const int count = parameters.empty() ? 1 : std::atoi(parameters.c_str());
    ++kittyPops_;
    for (int i = 0; i < count && !kittyStack_.empty(); ++i) kittyStack_.pop_back();
  } else if (final == 'u' && leader == '=') {
    if (kitty) {
      // Setting replaces the top entry, so an empty stack first gets one to replace.
      if (kittyStack_.empty()) kittyStack_.push_back(0);
      kittyStack_.back() = std::atoi(parameters.c_str());
    }
  } else if (final == 'p' && leader == '?' && parameters == "2026$") {
    if (kitty) Write("\x1b[?2026;2$y");  // synchronized updates known, now off
  } else if ((final == 'h' || final == 'l') && leader == '?') {
    // One sequence may switch several modes, as in "?25;2026h", so the list is split. Cursor and
    // alternate screen reach their flags through libvterm instead.
    std::stringstream list(parameters);
    for (std::string mode; std::getline(list, mode, ';');) {
      if (mode == "2026") synchronized_ = final == 'h';
    }
  }
}

int Terminal::KittyFlags() const { return kittyStack_.empty() ? 0 : kittyStack_.back(); }

// Returns once all bytes are written, or silently if the program is gone. The pause after a lone
// ESC is sat out here, before the next bytes, since they would otherwise read as the rest of an
// escape sequence.
void Terminal::Write(std::string_view bytes) {
  if (master_ < 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < quietUntil_) std::this_thread::sleep_until(quietUntil_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // Reading here prevents a deadlock in which the program is stuck writing output and so never
      // reads its input. Pump may also find that the program has ended, hence the check after it.
      Pump(Millis{1});  // the program is behind: let its output drain
      if (master_ < 0) return;
    } else {
      return;
    }
  }
}

// In the kitty form the field after the semicolon is modifiers, colon, event, where modifiers
// count from 1 and event 3 is a release. F5 is "ESC [ 15 ~" when pressed and "ESC [ 15;1:3 ~" when
// released.
std::string Terminal::Encode(Key key, bool release) const {
  // Kitty with flags pushed: every key is an event; otherwise legacy bytes.
  if (options_.kind == TerminalKind::kKitty && KittyFlags() != 0) {
    const auto withCode = [release](int code) {
      return "\x1b[" + std::to_string(code) + (release ? ";1:3u" : "u");
    };
    const auto letter = [release](char final) {
      return std::string(release ? "\x1b[1;1:3" : "\x1b[") + final;
    };
    const auto tilde = [release](int number) {
      return "\x1b[" + std::to_string(number) + (release ? ";1:3~" : "~");
    };
    switch (key) {
      case Key::kEsc: return withCode(27);
      case Key::kEnter: return withCode(13);
      case Key::kTab: return withCode(9);
      case Key::kSpace: return withCode(32);
      case Key::kBackspace: return withCode(127);
      case Key::kF1: return letter('P');
      case Key::kF2: return letter('Q');
      case Key::kF3: return letter('R');
      case Key::kF4: return letter('S');
      case Key::kF5: return tilde(15);
      case Key::kF6: return tilde(17);
      case Key::kF7: return tilde(18);
      case Key::kUp: return letter('A');
      case Key::kDown: return letter('B');
      case Key::kRight: return letter('C');
      case Key::kLeft: return letter('D');
      case Key::kPageUp: return tilde(5);
      case Key::kPageDown: return tilde(6);
      // A modifier's own press carries its bit; its release no longer does.
      case Key::kCtrl: return release ? "\x1b[57442;1:3u" : "\x1b[57442;5u";
      // The modifier field is 1 plus the bits: Alt has bit 2 and gives 3, Ctrl has bit 4 and gives
      // 5.
      case Key::kAlt: return release ? "\x1b[57443;1:3u" : "\x1b[57443;3u";
    }
    return {};
  }
  // Legacy terminals send nothing on release. This stands before the switch, so releasing Ctrl or
  // Alt yields an empty string and only pressing them throws.
  if (release) return {};
  switch (key) {
    case Key::kEsc: return "\x1b";
    case Key::kEnter: return "\r";
    case Key::kTab: return "\t";
    case Key::kSpace: return " ";
    case Key::kBackspace: return "\x7f";
    case Key::kF1: return "\x1bOP";
    case Key::kF2: return "\x1bOQ";
    case Key::kF3: return "\x1bOR";
    case Key::kF4: return "\x1bOS";
    case Key::kF5: return "\x1b[15~";
    case Key::kF6: return "\x1b[17~";
    case Key::kF7: return "\x1b[18~";
    case Key::kUp: return "\x1b[A";
    case Key::kDown: return "\x1b[B";
    case Key::kRight: return "\x1b[C";
    case Key::kLeft: return "\x1b[D";
    case Key::kPageUp: return "\x1b[5~";
    case Key::kPageDown: return "\x1b[6~";
    case Key::kCtrl:
    case Key::kAlt:
      throw std::logic_error("a legacy terminal cannot send a modifier alone");
  }
  return {};
}

// The condition matches the case in which Encode returns a bare ESC. The pause is only noted here
// and served by the next Write, so on such a terminal Tap waits it out in Release, even though
// that sends no bytes.
void Terminal::Press(Key key) {
  Write(Encode(key, false));
  if (key == Key::kEsc && (options_.kind == TerminalKind::kLegacy || KittyFlags() == 0)) {
    quietUntil_ = std::chrono::steady_clock::now() + kLoneEscapePause;
  }
}

void Terminal::Release(Key key) { Write(Encode(key, true)); }

void Terminal::Tap(Key key) {
  Press(key);
  Release(key);
}

// Whether keys go out as events is settled once, before the first character, and holds for the
// whole text.
void Terminal::Type(std::string_view utf8) {
  const bool events = options_.kind == TerminalKind::kKitty && KittyFlags() != 0;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (!events) {
      std::string bytes;
      AppendUtf8(bytes, c);
      Write(bytes);
      continue;
    }
    // A kitty keyboard reports the key's unshifted code and the shift state.
    const bool upper = (c >= U'A' && c <= U'Z') || c == U'Ä' || c == U'Ö' || c == U'Ü';
    // ASCII capitals lie 32 below their small letters, so 'A' = 65 becomes 97; the umlauts are
    // mapped by hand. Other characters go out under their own code without shift.
    const char32_t base = c == U'Ä' ? U'ä' : c == U'Ö' ? U'ö' : c == U'Ü' ? U'ü' : upper ? c + 32 : c;
    const std::string code = std::to_string(static_cast<std::uint32_t>(base));
    if (upper) {
      // Four events in the order of a real keyboard: shift down, key down, key up, shift up. The 2
      // in the modifier field is 1 plus the shift bit.
      Write("\x1b[57441;2u\x1b[" + code + ";2u\x1b[" + code + ";2:3u\x1b[57441;1:3u");
    } else {
      Write("\x1b[" + code + "u\x1b[" + code + ";1:3u");
    }
  }
}

void Terminal::SendRaw(std::string_view bytes) { Write(bytes); }

// Both sides need the new size: libvterm for the grid that At reads, and the pseudo-terminal for
// what the program learns when it asks.
void Terminal::Resize(int columns, int rows) {
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel tells the terminal's foreground group, the program.
  ::ioctl(master_, TIOCSWINSZ, &size);
}

bool Terminal::WaitFor(const std::function<bool()>& done, Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before any reading, so a condition that already holds returns at once. While a
    // synchronized update is open the frame may be half drawn, and the test waits; at the deadline
    // or after the program's end the condition alone decides.
    if (!synchronized_ && done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return done();
    if (master_ < 0) {
      return done();
    }
    const auto left = std::chrono::duration_cast<Millis>(deadline - now);
    // The extra millisecond makes up for the cast rounding down: with 0.4 ms left the wait would
    // be 0 and the loop would spin. The cap of 50 ms has the condition tested again regularly.
    Pump(std::min(left + Millis{1}, Millis{50}));
  }
}

// The length counts characters, not bytes, so that just the cells of the text are compared. Text
// stops at column 80, so a text reaching beyond it never matches.
bool Terminal::WaitForText(int row, int column, std::string_view utf8, Millis timeout) {
  const int length = Glyphs(utf8);
  return WaitFor([&] { return Text(row, column, length) == utf8; }, timeout);
}

// Keeps reading while it waits, because a program with a full output buffer could not get to its
// end. If the program has ended already, the stored status comes back at once.
std::optional<int> Terminal::WaitForExit(Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running_ && std::chrono::steady_clock::now() < deadline) {
    if (master_ >= 0) {
      Pump(Millis{20});
    } else {
      Reap(false);
      if (running_) std::this_thread::sleep_for(Millis{5});
    }
  }
  return exitStatus_;
}

// Takes the column first, unlike Text, and turns 1-based positions into libvterm's 0-based ones.
// Outside the grid libvterm leaves raw zeroed, so the glyph is a blank. Only the first code point
// of a cell is kept.
Cell Terminal::At(int column, int row) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  Cell cell;
  cell.glyph = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  cell.foreground = FromVterm(raw.fg);
  cell.background = FromVterm(raw.bg);
  cell.blink = raw.attrs.blink != 0;
  return cell;
}

std::string Terminal::Text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= kColumns; ++c) AppendUtf8(out, At(c, row).glyph);
  return out;
}

// Covers 25 rows of 80 columns whatever the terminal's size; in a smaller one the rest shows as
// blanks.
std::string Terminal::Dump() const {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    if (row < 10) out += ' ';
    out.append(std::to_string(row)).append("|").append(Text(row)).append("|\n");
  }
  return out;
}

// libvterm counts from 0, the harness from 1, here and in CursorRow.
int Terminal::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col + 1;
}

int Terminal::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row + 1;
}

int Glyphs(std::string_view utf8) { return static_cast<int>(DecodeUtf8(utf8).size()); }

// The descriptors are set before the relay starts and closed after it ends, so they need no lock;
// the mutex guards the two logs, and stop is atomic. Living on the heap, the object keeps its
// address for the thread.
struct PtyCable::Shared {
  int masterA = -1, slaveA = -1, masterB = -1, slaveB = -1;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  std::string fromA, fromB;
  std::thread relay;
};

namespace {
// The settings belong to the device, not the descriptor, so they also hold for a program that
// opens the slave by name. Raw mode turns off echo, line buffering and newline conversion, so
// bytes pass unchanged.
void MakeRaw(int fd) {
  termios mode{};
  ::tcgetattr(fd, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(fd, TCSANOW, &mode);
}
}  // namespace

// Keeps its own slave descriptors open for the cable's life. Otherwise a master would report a
// hang-up whenever no program had its end open.
PtyCable::PtyCable() : shared_(std::make_unique<Shared>()) {
  Shared& s = *shared_;
  std::array<char, 128> name{};
  if (::openpty(&s.masterA, &s.slaveA, name.data(), nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  nameA_ = name.data();
  if (::openpty(&s.masterB, &s.slaveB, name.data(), nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  nameB_ = name.data();
  for (int fd : {s.masterA, s.slaveA, s.masterB, s.slaveB}) SetCloseOnExec(fd);
  // Raw from the start, so nothing is echoed before a program opens its end.
  MakeRaw(s.slaveA);
  MakeRaw(s.slaveB);
  // With non-blocking masters a full end makes write return, so the relay gets back to checking
  // stop.
  SetNonBlocking(s.masterA);
  SetNonBlocking(s.masterB);
  s.relay = std::thread([&s] {
    std::array<char, 1024> buffer;
    while (!s.stop) {
      std::array<pollfd, 2> fds = {{{s.masterA, POLLIN, 0}, {s.masterB, POLLIN, 0}}};
      // The timeout of 10 ms bounds how long an idle relay takes to notice stop.
      if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
      for (int side = 0; side < 2; ++side) {
        if ((fds[static_cast<std::size_t>(side)].revents & POLLIN) == 0) continue;
        const int from = side == 0 ? s.masterA : s.masterB;
        const int to = side == 0 ? s.masterB : s.masterA;
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n <= 0) continue;
        {
          // Logged before it is passed on, so a byte that has reached the far end is already in
          // the log. The lock covers only the append, so readers of the log do not wait for a slow
          // write.
          std::lock_guard lock(s.mutex);
          (side == 0 ? s.fromA : s.fromB).append(buffer.data(), static_cast<std::size_t>(n));
        }
        // A write may take only part of the data, so the rest is retried. Checking stop here keeps
        // the destructor's join from hanging on an end that nobody reads.
        for (ssize_t done = 0; done < n && !s.stop;) {
          const ssize_t w = ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
          if (w > 0) {
            done += w;
          } else {
            std::this_thread::sleep_for(Millis{1});
          }
        }
      }
    }
  });
}

// The order matters: the relay must have ended before the descriptors it uses are closed.
PtyCable::~PtyCable() {
  shared_->stop = true;
  shared_->relay.join();
  for (int fd : {shared_->masterA, shared_->slaveA, shared_->masterB, shared_->slaveB}) ::close(fd);
}

// Returns a copy made under the lock, since the relay may append at any time.
std::string PtyCable::FromA() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->fromA;
}

std::string PtyCable::FromB() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->fromB;
}

}  // namespace astrion::e2e
