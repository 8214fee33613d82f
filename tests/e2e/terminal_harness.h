// The real program in a pseudo-terminal of 80 x 25, seen through libvterm.
// The harness plays the terminal: it answers the program's queries, sends
// keys as a kitty-protocol terminal or as a legacy one, and keeps what a
// user would see (glyphs, colours, blink, cursor) and how the terminal's
// modes stand when the program is gone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/loopback_port.h"

struct VTerm;
struct VTermScreen;

namespace astrion::process {
class ChildProcess;
}

namespace astrion::e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

enum class TerminalKind {
  kKitty,   // answers the kitty keyboard query, reports releases and lone modifiers
  kLegacy,  // xterm- or tmux-like: presses only, ignores the kitty query
};

enum class Key {
  kEsc, kEnter, kTab, kSpace, kBackspace,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7,
  kUp, kDown, kLeft, kRight, kPageUp, kPageDown,
  kCtrl, kAlt,  // alone; only a kitty terminal can send these
};

// The colour of a cell as the terminal holds it.
struct Colour {
  enum class Kind { kDefault, kIndexed, kRgb } kind = Kind::kDefault;
  int index = -1;  // kIndexed: the palette index
  std::uint8_t red = 0, green = 0, blue = 0;

  // The PC's colour 0..15 this stands for (ANSI order mapped back to the
  // CGA order, or an exact VGA RGB value); -1 for a default or other colour.
  int Cga() const;
};

struct Cell {
  char32_t glyph = U' ';
  Colour foreground;
  Colour background;
  bool blink = false;
};

struct Options {
  TerminalKind kind = TerminalKind::kLegacy;
  std::vector<std::string> arguments = {"--mute"};
  bool installHallOfFame = true;              // copy the starting astrion.hit
  std::optional<std::string> hallOfFame;      // or install this content instead
  std::optional<std::string> colourTerm;      // COLORTERM, unset by default
  std::optional<std::filesystem::path> folder;  // run in this folder (kept)
  bool stderrToTerminal = false;              // stderr on the terminal, not apart
  std::optional<std::string> program;         // instead of the built astrion
  std::vector<std::pair<std::string, std::string>> environment;  // set for the program
  int columns = kColumns;  // the terminal's size at the start
  int rows = kRows;

  Options& Kind(TerminalKind k) { kind = k; return *this; }
  Options& Arguments(std::vector<std::string> a) { arguments = std::move(a); return *this; }
  Options& WithoutHallOfFame() { installHallOfFame = false; return *this; }
  Options& HallOfFame(std::string content) { hallOfFame = std::move(content); return *this; }
  Options& ColourTerm(std::string value) { colourTerm = std::move(value); return *this; }
  Options& Folder(std::filesystem::path path) { folder = std::move(path); return *this; }
  Options& StderrToTerminal() { stderrToTerminal = true; return *this; }
  Options& Program(std::string path) { program = std::move(path); return *this; }
  Options& Size(int c, int r) { columns = c; rows = r; return *this; }
  Options& Environment(std::string name, std::string value) {
    environment.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

class Terminal {
 public:
  explicit Terminal(Options options = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Keys. Tap is press and release; a legacy terminal sends presses only.
  void Press(Key key);
  void Release(Key key);
  void Tap(Key key);
  // Characters as typed on the keyboard (UTF-8 in, one key each).
  void Type(std::string_view utf8);
  // Raw bytes, as they would come from the terminal.
  void SendRaw(std::string_view bytes);
  // The player resizes the window (the program is told by SIGWINCH).
  void Resize(int columns, int rows);

  // Feeds the program's output until `done` holds on a whole frame, or the
  // time is up. False on timeout or when the program ended before.
  bool WaitFor(const std::function<bool()>& done, Millis timeout = 10s);
  bool WaitForText(int row, int column, std::string_view utf8, Millis timeout = 10s);
  // Waits for the program to end; its exit status, or nullopt on timeout.
  std::optional<int> WaitForExit(Millis timeout = 10s);

  // The screen, 1-based as the program counts.
  Cell At(int column, int row) const;
  std::string Text(int row, int column = 1, int length = kColumns) const;  // UTF-8
  std::string Dump() const;  // the whole screen, for failure messages
  int CursorColumn() const;
  int CursorRow() const;

  // The terminal's modes.
  bool CursorVisible() const { return cursorVisible_; }
  bool AlternateScreen() const { return alternateScreen_; }
  int KittyFlags() const;  // the flags now in force (0: none pushed)
  int KittyPushes() const { return kittyPushes_; }
  int KittyPops() const { return kittyPops_; }
  bool SynchronizedUpdateOpen() const { return synchronized_; }
  const std::string& Output() const { return output_; }   // every byte written
  const std::string& ErrorOutput() const { return errors_; }  // stderr
  bool Running() const { return running_; }

  const std::filesystem::path& Folder() const { return folder_; }
  pid_t Pid() const { return pid_; }
  TerminalKind Kind() const { return options_.kind; }

 private:
  void Start();
  void Pump(Millis wait);
  void Consume(const char* bytes, std::size_t count);
  void OnSequence(char leader, const std::string& parameters, char final);
  void Write(std::string_view bytes);
  std::string Encode(Key key, bool release) const;
  void Reap(bool block);

  Options options_;
  std::filesystem::path folder_;
  bool ownFolder_ = false;
  std::unique_ptr<process::ChildProcess> child_;
  pid_t pid_ = -1;
  int master_ = -1;  // the child's terminal while it is open; -1 once the program closed it
  int errorPipe_ = -1;
  bool running_ = true;
  std::optional<int> exitStatus_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  std::string errors_;

  // The escape-sequence scanner that plays the terminal's side.
  enum class ScanState { kGround, kEscape, kCsi, kString, kStringEscape } scan_ = ScanState::kGround;
  std::string sequence_;
  bool synchronized_ = false;
  std::vector<int> kittyStack_;
  int kittyPushes_ = 0;
  int kittyPops_ = 0;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  std::chrono::steady_clock::time_point quietUntil_{};

  friend struct TerminalCallbacks;
};

// The number of characters of a UTF-8 text.
int Glyphs(std::string_view utf8);

using testing::FreeLoopbackPort;

// Two pseudo-terminal pairs whose masters are joined both ways by a thread:
// a null-modem cable between the two slave devices, with a log of each way.
class PtyCable {
 public:
  PtyCable();
  ~PtyCable();
  PtyCable(const PtyCable&) = delete;
  PtyCable& operator=(const PtyCable&) = delete;

  const std::string& EndA() const { return nameA_; }
  const std::string& EndB() const { return nameB_; }
  std::string FromA() const;  // every byte written at end A so far
  std::string FromB() const;

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
  std::string nameA_, nameB_;
};

}  // namespace astrion::e2e
