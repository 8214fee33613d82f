// The front end in a pseudo-terminal as each kind of terminal presents
// itself (TERM, its terminfo entry, COLORTERM and its answers to the
// program's questions), and what each is written: colours, blink, intensity
// resets, the size request. Then the ends a player can ask for: Ctrl+C and
// Ctrl+\ in kitty, Ctrl+Z and continuing, and a locale that is not UTF-8.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fake_terminal.h"
#include "front_end_fixture.h"
#include "vterm_screen.h"
#include "platform/terminal/terminal_session.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;
using testing::FakeTerminal;
using testing::FrontEndOnFakeTerminal;

// Sets environment variables for its lifetime (null: unset).
class ScopedEnvironment {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

bool Canonical(int fd) {
  termios modes{};
  ::tcgetattr(fd, &modes);
  return (modes.c_lflag & ICANON) != 0;
}

// Answers: kitty's flags, synchronized updates, XTVERSION, device attributes.
constexpr const char* kKittyAnswer = "\x1b[?0u\x1b[?2026;2$y\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;22c";
constexpr const char* kXtermAnswer = "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;18;21;22c";
constexpr const char* kTmuxAnswer = "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c";
constexpr const char* kFootAnswer = "\x1b[?0u\x1b[?2026;2$y\x1bP>|foot(1.13.1)\x1b\\\x1b[?62;4;22c";
constexpr const char* kAttributesOnly = "\x1b[?1;2c";

// The 16 entries of a basic palette, as mlterm reports its own: colour 3 a
// yellow, as in most terminals.
std::string PaletteAnswer() {
  std::string answer;
  for (int entry = 0; entry < 16; ++entry) {
    answer += "\x1b]4;" + std::to_string(entry) + ";rgb:" + (entry == 3 ? "cdcd/cdcd/0000" : "1212/3434/5656") + "\x1b\\";
  }
  return answer;
}
const std::string kMltermAnswer = PaletteAnswer() + kAttributesOnly;
// What sets the VGA's colours: ANSI 3 is brown, ANSI 4 blue, 11 light yellow.
constexpr std::string_view kVgaPaletteStart = "\x1b]4;0;rgb:00/00/00;1;rgb:aa/00/00;2;rgb:00/aa/00;3;rgb:aa/55/00;";
constexpr std::string_view kPaletteBack = "\x1b]4;0;rgb:1212/3434/5656;1;rgb:1212/3434/5656;2;rgb:1212/3434/5656;3;rgb:cdcd/cdcd/0000;";

struct TerminalKind {
  const char* name;
  const char* term;
  const char* colorTerm;  // null: unset
  const char* variable;   // an environment variable the terminal sets (null: none)
  std::string answer;
  const char* brownOnBlue;  // the SGR that starts the screen's first cell
  bool presenterBlinks;
  bool paletteSet;  // the basic palette set to the VGA's, and given back
};

// Without a palette answer, brown takes magenta (35) in the basic colours.
const TerminalKind kKinds[] = {
    {"xterm", "xterm-256color", nullptr, nullptr, kXtermAnswer, "\x1b[38;2;170;85;0;48;2;0;0;170m", false, false},
    {"kitty", "xterm-kitty", "truecolor", nullptr, kKittyAnswer, "\x1b[38;2;170;85;0;48;2;0;0;170m", true, false},
    {"foot", "foot", nullptr, nullptr, kFootAnswer, "\x1b[38;2;170;85;0;48;2;0;0;170m", false, false},
    {"VTE (gnome-terminal)", "xterm-256color", "truecolor", "VTE_VERSION", kAttributesOnly,
     "\x1b[38;2;170;85;0;48;2;0;0;170m", false, false},
    {"konsole", "xterm-256color", "truecolor", "KONSOLE_VERSION", kAttributesOnly, "\x1b[38;2;170;85;0;48;2;0;0;170m",
     false, false},
    {"zutty", "xterm-256color", nullptr, nullptr, kAttributesOnly, "\x1b[38;5;130;48;5;19m", true, false},
    {"alacritty", "alacritty", "truecolor", nullptr, kAttributesOnly, "\x1b[38;2;170;85;0;48;2;0;0;170m", true, false},
    {"urxvt", "rxvt-unicode-256color", nullptr, nullptr, kAttributesOnly, "\x1b[38;5;130;48;5;19m", true, false},
    {"mlterm answering the palette", "mlterm", nullptr, "MLTERM", kMltermAnswer, "\x1b[33;44m", false, true},
    {"mlterm not answering", "mlterm", nullptr, "MLTERM", kAttributesOnly, "\x1b[35;44m", false, false},
    {"tmux", "tmux-256color", nullptr, "TMUX", kTmuxAnswer, "\x1b[38;5;130;48;5;19m", true, false},
    {"tmux in kitty", "tmux-256color", "truecolor", "TMUX", kTmuxAnswer, "\x1b[38;2;170;85;0;48;2;0;0;170m", true,
     false},
    {"tmux as screen", "screen-256color", nullptr, nullptr, kTmuxAnswer, "\x1b[38;5;130;48;5;19m", true, false},
    {"GNU screen in kitty", "screen", "truecolor", "STY", kAttributesOnly, "\x1b[35;44m", true, false},
    {"GNU screen in xterm, answering", "screen", nullptr, "STY", kMltermAnswer, "\x1b[33;44m", true, true},
    {"GNU screen in xterm with XTERM_VERSION", "screen", nullptr, "XTERM_VERSION", kAttributesOnly, "\x1b[35;44m",
     true, false},
    {"GNU screen, 256 colours", "screen-256color", "truecolor", "STY", kAttributesOnly, "\x1b[38;5;130;48;5;19m", true,
     false},
    {"Linux console", "linux", nullptr, nullptr, kAttributesOnly, "\x1b[22;33;44m", true, false},
    {"unknown", "vt100", nullptr, nullptr, kAttributesOnly, "\x1b[35;44m", true, false},
};

TEST(TerminalKindsTest, EachKindGetsItsColoursBlinkPaletteAndIntensityResets) {
  for (const TerminalKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    ScopedEnvironment environment;
    environment.Set("TERM", kind.term);
    environment.Set("COLORTERM", kind.colorTerm);
    for (const char* variable : {"VTE_VERSION", "KONSOLE_VERSION", "MLTERM", "TMUX", "STY", "XTERM_VERSION"}) {
      environment.Set(variable, nullptr);
    }
    if (kind.variable != nullptr) environment.Set(kind.variable, "1");
    FrontEndOnFakeTerminal f(kind.answer);
    FakeTerminal& terminal = f.terminal;
    VideoMemory& screen = f.screen;
    screen.SetTextColour(6);
    screen.SetBackground(1);
    screen.WriteChar('B');
    screen.SetTextColour(15);
    screen.WriteChar('W');
    screen.SetTextColour(7);
    screen.WriteChar('g');
    screen.SetTextColour(14 + 128);
    screen.WriteText(std::string_view("Suche"));
    screen.MoveCursor(1, 2);
    TerminalSession& session = f.Start();
    // The first frame; the presenter may have started in the hidden phase.
    ASSERT_TRUE(terminal.WaitForOutput("\x1b[?2026l"));
    const std::string first = terminal.Output();
    EXPECT_NE(first.find(std::string(kind.brownOnBlue) + "B"), std::string::npos) << first;
    // Only where the terminal keeps a bright colour's intensity is it reset.
    const bool console = std::string_view(kind.term) == "linux";
    EXPECT_EQ(first.find("W\x1b[22;") != std::string::npos, console) << first;
    // No SGR 5 where the presenter blinks: it might show as reverse video.
    EXPECT_EQ(first.find(";5m") != std::string::npos, !kind.presenterBlinks) << first;
    EXPECT_EQ(first.find(kVgaPaletteStart) != std::string::npos, kind.paletteSet) << first;
    EXPECT_EQ(first.find("\x1b]4;"), first.find(TerminalProbe::kPaletteQuery)) << "no palette set but the VGA's";
    // The cursor shows where video memory has it, as the VGA's underline does
    // (and the Linux console's own, which is that one).
    testing::VtermScreen framed;
    framed.Feed(first);
    EXPECT_TRUE(framed.CursorVisible()) << first;
    EXPECT_EQ(framed.CursorColumn(), 1);
    EXPECT_EQ(framed.CursorRow(), 2);

    // Twice the blink phase later: the presenter has hidden and shown the
    // blinking cells (and only those); an SGR 5 terminal got nothing more.
    terminal.Forget();
    f.Time().Pause(480);
    if (kind.presenterBlinks) {
      EXPECT_TRUE(terminal.WaitForOutput("     "));
    }
    const std::string later = terminal.Output();
    if (kind.presenterBlinks) {
      EXPECT_NE((first + later).find("Suche"), std::string::npos) << later;
      EXPECT_NE(later.find("     "), std::string::npos) << later;
      EXPECT_EQ(later.find('B'), std::string::npos) << later;
      EXPECT_EQ(later.find("5m"), std::string::npos) << later;
    } else {
      EXPECT_EQ(later, "");
    }
    // The screen left behind shows the blinking text, whatever the phase,
    // and the palette is the terminal's again.
    session.Restore();
    ASSERT_TRUE(terminal.WaitForOutput("\r\n\x1b[?25h"));
    EXPECT_EQ(terminal.Output().find(kPaletteBack) != std::string::npos, kind.paletteSet) << terminal.Output();
    testing::VtermScreen shown;
    shown.Feed(first + terminal.Output());
    EXPECT_EQ(shown.Glyph(4, 1), U'S');
    EXPECT_EQ(shown.Glyph(8, 1), U'e');
    EXPECT_TRUE(shown.CursorVisible());
  }
}

// A terminal smaller than 80 x 25 is asked to become 80 x 25 and given its
// old size back at the end, unless the player chose another meanwhile.
TEST(TerminalKindsTest, SmallTerminalIsAskedFor80x25AndGetsItsSizeBack) {
  FrontEndOnFakeTerminal f(kAttributesOnly, 80, 24, true);
  FakeTerminal& terminal = f.terminal;
  f.screen.MoveCursor(1, 25);
  f.screen.WriteText(std::string_view("Fu\xE1zeile"));
  TerminalSession& session = f.Start();
  ASSERT_TRUE(terminal.WaitForOutput("Fu\xC3\x9Fzeile"));
  std::string output = terminal.Output();
  EXPECT_NE(output.find("\x1b[8;25;80t"), std::string::npos) << output;
  EXPECT_EQ(output.find("80 \xC3\x97 25"), std::string::npos) << "no notice: " << output;
  session.Restore();
  ASSERT_TRUE(terminal.WaitForOutput("\x1b[8;24;80t"));
  output = terminal.Output();
  EXPECT_LT(output.find("\r\n\x1b[?25h"), output.rfind("\x1b[8;24;80t"));

  // The player's own resize during the game stands at the end.
  FrontEndOnFakeTerminal resized(kAttributesOnly, 80, 24, true);
  resized.screen.WriteText(std::string_view("Sektor"));
  TerminalSession& resizedSession = resized.Start();
  ASSERT_TRUE(resized.terminal.WaitForOutput("Sektor"));
  resized.terminal.Resize(104, 32);
  ::raise(SIGWINCH);
  resized.Time().Pause(20);
  resizedSession.Restore();
  ASSERT_TRUE(resized.terminal.WaitForOutput("\r\n\x1b[?25h"));
  EXPECT_EQ(resized.terminal.Output().find("\x1b[8;24;80t"), std::string::npos) << resized.terminal.Output();

  // Large enough already: nothing is asked.
  FrontEndOnFakeTerminal large(kAttributesOnly, 100, 30, true);
  large.Start().Restore();
  ASSERT_TRUE(large.terminal.WaitForOutput("\r\n\x1b[?25h"));
  EXPECT_EQ(large.terminal.Output().find("\x1b[8;"), std::string::npos);
}

// Where keys have no releases, the title names the stand-ins, the old one
// kept by the terminal and given back; kitty needs none, and the Linux
// console would print the sequence.
TEST(TerminalKindsTest, LegacyTerminalsNameTheStandInsInTheTitle) {
  const struct {
    const char* name;
    const char* term;
    const char* answer;
    bool titled;
  } cases[] = {{"xterm", "xterm-256color", kXtermAnswer, true},
               {"tmux", "tmux-256color", kTmuxAnswer, true},
               {"kitty", "xterm-kitty", kKittyAnswer, false},
               {"Linux console", "linux", kAttributesOnly, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment environment;
    environment.Set("TERM", c.term);
    FrontEndOnFakeTerminal f(c.answer);
    FakeTerminal& terminal = f.terminal;
    TerminalSession& session = f.Start();
    ASSERT_TRUE(terminal.WaitForOutput("\x1b[?2026l"));
    const std::string output = terminal.Output();
    const std::size_t push = output.find("\x1b[22;0t");
    const std::size_t title = output.find("\x1b]2;Astrion Vuvav 3O - Enter: Suche, Tab: Marker, Alt+1..7: F1..F7\x1b\\");
    EXPECT_EQ(title != std::string::npos, c.titled) << output;
    if (c.titled) {
      EXPECT_LT(push, title);
    } else {
      EXPECT_EQ(output.find("\x1b]2;"), std::string::npos);
    }
    session.Restore();
    ASSERT_TRUE(terminal.WaitForOutput("\r\n\x1b[?25h"));
    EXPECT_EQ(terminal.Output().find("\x1b[23;0t") != std::string::npos, c.titled);
  }
}

// Where the terminal stays small, the notice shows and keys typed meanwhile
// never reach the game: the player could not see what they did.
TEST(TerminalKindsTest, KeysTypedWhileTheNoticeShowsAreDropped) {
  FrontEndOnFakeTerminal f(kAttributesOnly, 80, 24, false);
  FakeTerminal& terminal = f.terminal;
  f.screen.WriteText(std::string_view("Astrion"));
  f.Start();
  ASSERT_TRUE(terminal.WaitForOutput("80 \xC3\x97 25"));
  Keyboard& keyboard = f.Keys();
  // Polls, as the game's loops make them (a pause would drop the keys
  // anyway), while something else wakes the program now and then (as a
  // serial receiver does), so that a poll that finds nothing returns. Polls
  // for the time given, or until `enough` bytes came.
  Clock& clock = f.Time();
  const auto pollFor = [&keyboard, &clock](std::chrono::milliseconds time, std::size_t enough = SIZE_MAX) {
    std::vector<std::uint8_t> bytes;
    const auto giveUp = std::chrono::steady_clock::now() + time;
    std::atomic<bool> polled{false};
    std::thread waker([&] {
      while (!polled) {
        std::this_thread::sleep_for(5ms);
        clock.Wake();
      }
    });
    while (bytes.size() < enough && std::chrono::steady_clock::now() < giveUp) {
      const std::uint8_t byte = keyboard.ReadDataPort();
      if (byte != 0 && (bytes.empty() || bytes.back() != byte)) bytes.push_back(byte);
    }
    polled = true;
    waker.join();
    return bytes;
  };
  terminal.Type("\x1bx");  // ESC, then x
  // The game is held behind the notice: the first poll returns only once the
  // terminal is large enough.
  std::thread player([&terminal] {
    std::this_thread::sleep_for(80ms);
    terminal.Resize(80, 25);
    ::kill(::getpid(), SIGWINCH);
  });
  EXPECT_EQ(pollFor(20ms), std::vector<std::uint8_t>{}) << "no key byte at the port";
  player.join();
  EXPECT_FALSE(keyboard.KeystrokeWaiting());
  ASSERT_TRUE(terminal.WaitForOutput("Astrion"));
  terminal.Type("j");
  EXPECT_EQ(pollFor(10s, 2), (std::vector<std::uint8_t>{36, 36 + 128}));
  ASSERT_TRUE(keyboard.KeystrokeWaiting());
  EXPECT_EQ(keyboard.TakeKeystroke().character, 'j');
}

// Kitty reports Ctrl+C and Ctrl+\ as keys; they end the program as the
// signals do elsewhere.
TEST(TerminalKindsTest, CtrlCAndCtrlBackslashEndTheProgramInKitty) {
  const struct {
    const char* key;
    int exitCode;
  } cases[] = {{"\x1b[99;5u", 130}, {"\x1b[92;5u", 131}, {"\x1b[99;69u", 130} /* with Caps Lock */};
  for (const auto& c : cases) {
    FrontEndOnFakeTerminal f(kKittyAnswer);
    FakeTerminal& terminal = f.terminal;
    TerminalSession& session = f.Start();
    ASSERT_TRUE(terminal.WaitForOutput("\x1b[>27u"));
    terminal.Type(c.key);
    int exitCode = -1;
    try {
      f.Keys().TakeKeystroke();
    } catch (const ProgramEnd& programEnd) {
      exitCode = programEnd.exitCode;
    }
    EXPECT_EQ(exitCode, c.exitCode) << c.key + 1;
    session.Restore(Renderer::End::kBelowLastRow);
    EXPECT_TRUE(terminal.WaitForOutput("\x1b[<u"));
  }
}

// Waits for the child to stop (`untraced`) or end, a few seconds at most; on
// timeout it is killed, and its state kept for the failure message.
bool WaitForChild(pid_t child, int& status, bool untraced, std::string& state) {
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < giveUp) {
    const pid_t got = ::waitpid(child, &status, untraced ? WUNTRACED | WNOHANG : WNOHANG);
    if (got == child) return true;
    std::this_thread::sleep_for(2ms);
  }
  std::FILE* file = std::fopen(("/proc/" + std::to_string(child) + "/status").c_str(), "r");
  if (file != nullptr) {
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
      const std::string text = line;
      if (text.rfind("State", 0) == 0 || text.rfind("Sig", 0) == 0 || text.rfind("ShdPnd", 0) == 0) state += text;
    }
    std::fclose(file);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

// Ctrl+Z: the terminal's modes and kitty's flags given back, then stopped;
// on continuing, raw mode, the flags and the whole screen again, and neither
// the Ctrl of Ctrl+Z nor the release of the shell's Enter acts in the game.
TEST(TerminalKindsTest, CtrlZSuspendsAndContinuingRepaints) {
  const struct {
    const char* name;
    const char* term;
    std::string answer;
    const char* ctrlZ;  // null: the line discipline's SIGTSTP
  } cases[] = {{"kitty", "xterm-kitty", kKittyAnswer, "\x1b[57442;5u\x1b[122;5u"},
               {"legacy", "xterm", kAttributesOnly, nullptr},
               {"legacy with its palette set", "mlterm", kMltermAnswer, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment environment;
    environment.Set("TERM", c.term);
    const bool palette = c.answer == kMltermAnswer;
    // Forked before the terminal's reader thread starts: a child of a process
    // with other threads may find their locks (the allocator's) held for ever.
    FrontEndOnFakeTerminal f(c.answer, 80, 25, false, false);
    FakeTerminal& terminal = f.terminal;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A process group of its own, whose parent is in another one of the
      // session, as a shell's job: the group of a session's leader (as under
      // a test runner that detaches its tests) is orphaned, and the system
      // discards every stop signal sent to it.
      ::setpgid(0, 0);
      f.screen.WriteText(std::string_view("Sektor 3"));
      TerminalSession& session = f.Start();
      // Until q goes up; Ctrl (29, which Enter stands in for) must not have
      // been reported by the key reader's rule.
      bool enter = false;
      for (std::uint8_t byte = 0, last = 0; byte != (0x10 | 0x80); last = byte) {
        byte = f.Keys().ReadDataPort();
        enter = enter || (last == 29 && byte >= last + 0x80);
      }
      session.Restore();
      ::_exit(enter ? 2 : 0);
    }
    terminal.StartReading();
    const bool kitty = c.ctrlZ != nullptr;
    ASSERT_TRUE(terminal.WaitForOutput("Sektor 3"));
    terminal.Forget();
    if (kitty) {
      terminal.Type(c.ctrlZ);
    } else {
      ::kill(child, SIGTSTP);
    }
    int status = 0;
    std::string state;
    ASSERT_TRUE(WaitForChild(child, status, true, state)) << state << terminal.Output();
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(Canonical(terminal.Slave()));
    ASSERT_TRUE(terminal.WaitForOutput("\r\n\x1b[?25h"));
    EXPECT_EQ(terminal.Output().find("\x1b[<u") != std::string::npos, kitty);
    EXPECT_EQ(terminal.Output().find(kPaletteBack) != std::string::npos, palette) << "the palette given back";

    terminal.Forget();
    ::kill(child, SIGCONT);
    ASSERT_TRUE(terminal.WaitForOutput("Sektor 3"));
    EXPECT_EQ(terminal.Output().find("\x1b[>27u") != std::string::npos, kitty);
    EXPECT_EQ(terminal.Output().find(kVgaPaletteStart) != std::string::npos, palette) << "and set again";
    EXPECT_FALSE(Canonical(terminal.Slave()));
    // The shell's Enter that continued the program: its press went to the
    // shell, its release (in kitty) comes to the program, which drops it.
    if (kitty) terminal.Type("\x1b[13;1:3u");
    std::this_thread::sleep_for(30ms);
    terminal.Type(kitty ? "\x1b[113u\x1b[113;1:3u" : "q");
    ASSERT_TRUE(WaitForChild(child, status, false, state)) << state << terminal.Output();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// A German locale in ISO 8859-1, made for the test.
std::filesystem::path Latin1Locales() {
  const auto folder = std::filesystem::temp_directory_path() / "astrion-locales";
  const auto locale = folder / "de_DE.ISO-8859-1";
  if (!std::filesystem::exists(locale / "LC_CTYPE")) {
    std::filesystem::create_directories(folder);
    const std::string command = "localedef -c -i de_DE -f ISO-8859-1 '" + locale.string() + "' >/dev/null 2>&1";
    [[maybe_unused]] const int ignored = std::system(command.c_str());
  }
  return folder;
}

TEST(TerminalKindsTest, Latin1LocaleGetsItsBytesAndTypesInThem) {
  const auto locales = Latin1Locales();
  ASSERT_TRUE(std::filesystem::exists(locales / "de_DE.ISO-8859-1" / "LC_CTYPE"))
      << "localedef (Debian's locales package) makes the test's locale";
  ScopedEnvironment environment;
  environment.Set("LOCPATH", locales.c_str());
  environment.Set("LC_ALL", "de_DE.ISO-8859-1");
  FrontEndOnFakeTerminal f(kAttributesOnly);
  FakeTerminal& terminal = f.terminal;
  f.screen.WriteText(std::string_view("\x84ndern \xC9\xCD\xBB \x01"));
  {
    f.Start();
    EXPECT_TRUE(terminal.WaitForOutput("\xE4ndern +=+ @")) << terminal.Output();
    EXPECT_EQ(terminal.Output().find("\xC3"), std::string::npos) << "no UTF-8";
    terminal.Type("\xFC\xDF");  // üß in ISO 8859-1
    Keyboard& keyboard = f.Keys();
    EXPECT_EQ(keyboard.TakeKeystroke().character, 0x81);
    EXPECT_EQ(keyboard.TakeKeystroke().character, 0xE1);
    f.Stop();
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace astrion
