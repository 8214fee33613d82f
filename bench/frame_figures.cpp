// Bytes per frame of the game screen, in process and deterministic: the real
// game draws on a quiet platform, and the frames of a few moves are written by
// our renderer, by a full repaint, by ncurses on a pseudo-terminal, and
// counted for a minimal encoding of the changed cells.
#include <curses.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "cube/game_loop.h"
#include "figures.h"
#include "platform/cp437.h"
#include "platform/host/host_file_system.h"
#include "platform/terminal/glyph_utf8.h"
#include "platform/terminal/renderer.h"
#include "run/run.h"
#include "terminal_figures.h"

namespace astrion::bench {

namespace {

constexpr int kColumns = VideoMemory::kColumns;
constexpr int kRows = VideoMemory::kRows;
constexpr std::uint32_t kPlacementSeed = 1604;
// "\x1b[?2026h" and "\x1b[?2026l".
constexpr std::size_t kUpdateBracketBytes = 16;

// A platform where nothing happens outside the screen: no keys, no sound,
// time passes only in pauses, and the ships fall the same way every run.
class QuietKeyboard final : public Keyboard {
 public:
  std::uint8_t ReadDataPort() override { return 0; }
  bool KeystrokeWaiting() override { return false; }
  Keystroke TakeKeystroke() override { return {}; }
  std::uint8_t ReadFlags() override { return flags_; }
  void WriteFlags(std::uint8_t flags) override { flags_ = flags; }
  void RefreshLights() override {}

 private:
  std::uint8_t flags_ = 0;
};

class QuietSpeaker final : public Speaker {
 public:
  void StartTone(std::uint16_t) override {}
  void StopTone() override {}
};

class InstantClock final : public Clock {
 public:
  Microseconds Now() override { return now_; }
  void Pause(std::uint32_t milliseconds) override { now_ += std::chrono::milliseconds(milliseconds); }
  bool WaitFor(const std::function<bool()>& ready, Microseconds) override { return ready(); }
  void Wake() override {}

 private:
  Microseconds now_{0};
};

class FixedDate final : public Calendar {
 public:
  Date Today() override { return {2024, 5, 17}; }
};

class SeededDigits final : public RandomDigits {
 public:
  // The seed stays fixed, so every run hides the same ships.
  void SeedFromTimeOfDay() override { engine_.seed(kPlacementSeed); }
  int NextDigit() override { return static_cast<int>(engine_() % 10); }

 private:
  std::mt19937 engine_{kPlacementSeed};
};

class NoSerialPorts final : public SerialPorts {
 public:
  int Count() override { return 0; }
  ByteTransport* Port(int) override { return nullptr; }
};

struct QuietMachine {
  VideoMemory screen;
  QuietKeyboard keyboard;
  QuietSpeaker speaker;
  InstantClock clock;
  FixedDate calendar;
  SeededDigits random;
  HostFileSystem files{std::filesystem::temp_directory_path()};
  NoSerialPorts serial;
  EndChain end;
  Platform platform{screen, keyboard, speaker, clock, calendar, random, files, serial, end};
};

// The game screen's header, as the game's set-up writes it.
constexpr ShortString HeaderLine() {
  ShortString line = Cp437("   Astrion Vuvav 3O V1.04");
  while (line.Length() < 63) line.Append(std::uint8_t{' '});
  line.Append(Cp437("<ESC> für ENDE   "));
  return line;
}

void DrawFirstPicture(Run& run) {
  VideoMemory& screen = run.platform.screen;
  screen.SetTextColour(7);
  screen.SetBackground(0);
  screen.ClearScreen();
  screen.SetTextColour(15);
  screen.SetBackground(4);
  screen.MoveCursor(1, 1);
  screen.WriteText(HeaderLine());
  screen.SetTextColour(7);
  screen.SetBackground(0);
  DrawSectorScreens(run);
}

void PressKey(Run& run, ScanCode key) {
  run.flow.KeyCode = key;
  HandleGameKey(run);
}

// Places the cursor without a key, as a player would after a few moves.
void JumpTo(Run& run, CursorPosition cell) {
  run.cube.Cursor = cell;
  ComputeProgress(run);
  DrawSectorScreens(run);
}

// What a probe at `cell` would leave, tried on a copy of the cube.
struct ProbeOutcome {
  std::uint8_t result = 0;
  int cellsChanged = 0;
};

ProbeOutcome TryProbe(Run& scratch, const CubeState& cube, CursorPosition cell) {
  scratch.cube = cube;
  scratch.cube.Cursor = cell;
  ProbeBuoy(scratch);
  ProbeOutcome outcome;
  outcome.result = scratch.cube.SectorGrid[static_cast<std::size_t>(CellIndex(cell.x, cell.y, cell.z))];
  for (std::size_t i = 0; i < cube.SectorGrid.size(); ++i) {
    if (scratch.cube.SectorGrid[i] != cube.SectorGrid[i]) ++outcome.cellsChanged;
  }
  return outcome;
}

// The unprobed cell whose probe gives a result of the kind asked for and
// changes the most cells: a count above 0, or 0 (which marks the cells its
// rays cross).
std::optional<CursorPosition> FindProbeCell(Run& scratch, const CubeState& cube, bool zeroCount) {
  std::optional<CursorPosition> best;
  int bestChanged = 0;
  for (std::int16_t x = 0; x < kCubeEdge; ++x) {
    for (std::int16_t y = 0; y < kCubeEdge; ++y) {
      for (std::int16_t z = 0; z < kCubeEdge; ++z) {
        const CursorPosition cell{x, y, z};
        if (cube.SectorGrid[static_cast<std::size_t>(CellIndex(x, y, z))] != CellUnprobed) continue;
        const ProbeOutcome outcome = TryProbe(scratch, cube, cell);
        const bool fits = zeroCount ? outcome.result == '0'
                                    : outcome.result > '0' && outcome.result != CellFoundShip;
        if (fits && outcome.cellsChanged > bestChanged) {
          best = cell;
          bestChanged = outcome.cellsChanged;
        }
      }
    }
  }
  return best;
}

struct Picture {
  std::string name;
  VideoMemory screen;
  bool measured = false;
  CubeState cube;
};

// The plane of the cube a view shows, and the cell at its column c and row r,
// as the game screen lays them out.
int PlaneOfView(int view, const CursorPosition& cursor) {
  return view == 0 ? cursor.z : view == 1 ? cursor.y : cursor.x;
}

int CellInView(int view, int plane, int c, int r) {
  return view == 0 ? CellIndex(c, r, plane) : view == 1 ? CellIndex(c, plane, r) : CellIndex(plane, r, c);
}

// Whether a move brings a view a plane whose cells show other things than
// the plane before: then a whole view plane is written anew, and no encoding
// can be twenty times below a repaint.
bool ReplacesViewPlane(const CubeState& before, const CubeState& after) {
  for (int view = 0; view < 3; ++view) {
    const int from = PlaneOfView(view, before.Cursor);
    const int to = PlaneOfView(view, after.Cursor);
    if (from == to) continue;
    for (int r = 0; r < kCubeEdge; ++r) {
      for (int c = 0; c < kCubeEdge; ++c) {
        const auto shownBefore = before.SectorGrid[static_cast<std::size_t>(CellInView(view, from, c, r))];
        const auto shownAfter = after.SectorGrid[static_cast<std::size_t>(CellInView(view, to, c, r))];
        if (shownBefore != shownAfter) return true;
      }
    }
  }
  return false;
}

// The pictures of a short game: the first one, a cursor move, a probe with a
// result, a probe that finds nothing and marks its rays, and a cursor move on
// the busier screen after them. Between them the cursor jumps, unmeasured.
std::vector<Picture> PlayPictures() {
  QuietMachine machine;
  Run run(machine.platform);
  run.cube.ShipCount = 15;
  run.counters = GameCounters{};
  run.cube.Cursor = CursorPosition{};
  run.cube.ViewPlane = 0;
  PlaceShips(run);
  QuietMachine scratchMachine;
  Run scratch(scratchMachine.platform);

  std::vector<Picture> pictures;
  const auto take = [&](std::string name, bool measured) {
    pictures.push_back({std::move(name), machine.screen, measured, run.cube});
  };
  DrawFirstPicture(run);
  take("first picture", false);
  PressKey(run, scan::kRight);
  take("cursor move (start)", true);

  if (const auto cell = FindProbeCell(scratch, run.cube, false)) {
    JumpTo(run, *cell);
    take("jump to a cell with ships in sight", false);
    PressKey(run, scan::kCtrl);
    take("probe with a count", true);
  }
  if (const auto cell = FindProbeCell(scratch, run.cube, true)) {
    JumpTo(run, *cell);
    take("jump to a cell with no ship in sight", false);
    PressKey(run, scan::kCtrl);
    take("probe with 0 (marks rays)", true);
  }
  PressKey(run, run.cube.Cursor.y < kCubeEdge - 1 ? scan::kDown : scan::kUp);
  take("cursor move (busier screen)", true);
  return pictures;
}

// ---- The minimal encoding of the changed cells ----

std::size_t Digits(int value) {
  std::size_t count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

// CSI n X with n left out when it is the default 1.
std::size_t RelativeBytes(int count) { return 3 + (count == 1 ? 0 : Digits(count)); }

struct TerminalCursor {
  int column = 1;
  int row = 1;
  // After the last column the terminal waits to wrap: only absolute columns,
  // and a carriage return, are safe from there.
  bool pendingWrap = false;
};

// The shortest of the usual cursor motions (CUP, CHA, VPA, CUU/CUD/CUF/CUB,
// CR, LF, BS) that takes the cursor from `from` to `to`.
std::size_t MoveBytes(const TerminalCursor& from, int column, int row) {
  if (!from.pendingWrap && from.column == column && from.row == row) return 0;
  // CUP with both parameters left out where they are 1.
  std::size_t best = 3 + (row == 1 ? 0 : Digits(row)) + (column == 1 ? 0 : 1 + Digits(column));

  std::size_t vertical = 0;
  if (row > from.row) {
    vertical = std::min(static_cast<std::size_t>(row - from.row), RelativeBytes(row - from.row));
  } else if (row < from.row) {
    vertical = RelativeBytes(from.row - row);
  }
  vertical = std::min(vertical, row == from.row ? std::size_t{0} : RelativeBytes(row));  // VPA

  std::size_t horizontal = RelativeBytes(column);  // CHA
  horizontal = std::min(horizontal, 1 + (column == 1 ? 0 : RelativeBytes(column - 1)));  // CR, CUF
  if (!from.pendingWrap) {
    if (column == from.column) {
      horizontal = 0;
    } else if (column > from.column) {
      horizontal = std::min(horizontal, RelativeBytes(column - from.column));
    } else {
      const int back = from.column - column;
      horizontal = std::min({horizontal, RelativeBytes(back), static_cast<std::size_t>(back)});
    }
  }
  return std::min(best, vertical + horizontal);
}

// CSI, the changed parts only (text, background, blink), m.
std::size_t SgrBytes(std::optional<std::uint8_t> inForce, std::uint8_t attribute) {
  const Cell to{' ', attribute};
  std::vector<std::size_t> parts;
  if (!inForce || Cell{' ', *inForce}.TextColour() != to.TextColour()) parts.push_back(2);
  if (!inForce || Cell{' ', *inForce}.Background() != to.Background()) parts.push_back(2);
  if (inForce ? Cell{' ', *inForce}.Blinking() != to.Blinking() : to.Blinking()) {
    parts.push_back(to.Blinking() ? 1 : 2);
  }
  std::size_t bytes = 3 + (parts.size() - 1);
  for (std::size_t part : parts) bytes += part;
  return bytes;
}

struct MinimalFrame {
  std::size_t bytes = 0;
  int cells = 0;
  int runs = 0;
  // Not part of `bytes`: the shortest move from the last cell written to the
  // game's cursor, where a terminal shows it.
  std::size_t cursorPlacement = 0;
};

// Carries the terminal's cursor and colours from frame to frame, as a real
// terminal would keep them.
class MinimalEncoder {
 public:
  MinimalFrame Frame(const VideoMemory& before, const VideoMemory& after) {
    MinimalFrame frame;
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const Cell cell = after.At(column, row);
        if (before.At(column, row) == cell) continue;
        const bool runStarts = column == 1 || before.At(column - 1, row) == after.At(column - 1, row);
        if (runStarts) {
          frame.bytes += MoveBytes(cursor_, column, row);
          ++frame.runs;
        }
        if (attribute_ != cell.attribute) {
          frame.bytes += SgrBytes(attribute_, cell.attribute);
          attribute_ = cell.attribute;
        }
        frame.bytes += kCp437GlyphsUtf8[cell.character].length;
        ++frame.cells;
        cursor_ = column < kColumns ? TerminalCursor{column + 1, row, false}
                                    : TerminalCursor{kColumns, row, true};
      }
    }
    if (frame.cells > 0) {
      frame.bytes += kUpdateBracketBytes;
      frame.cursorPlacement = MoveBytes(cursor_, std::clamp(after.CursorColumn(), 1, kColumns),
                                        std::clamp(after.CursorRow(), 1, kRows));
    }
    return frame;
  }

  // After a full repaint: where it left the cursor and its colours.
  void Settle(const VideoMemory& screen) {
    cursor_ = {std::clamp(screen.CursorColumn(), 1, kColumns), std::clamp(screen.CursorRow(), 1, kRows),
               false};
    attribute_ = screen.At(kColumns, kRows).attribute;
  }

 private:
  TerminalCursor cursor_;
  std::optional<std::uint8_t> attribute_;
};

// ---- ncurses on a pseudo-terminal ----

// CGA colour index to the terminal's colour number.
constexpr std::array<short, 8> kAnsiOfCga = {0, 4, 2, 6, 1, 5, 3, 7};

short TerminalColour(int cga) {
  return static_cast<short>(kAnsiOfCga[static_cast<std::size_t>(cga & 7)] + (cga >= 8 ? 8 : 0));
}

short PairOf(const Cell& cell) { return static_cast<short>(1 + cell.Background() * 16 + cell.TextColour()); }

// ncurses drawing on an 80 x 25 pseudo-terminal whose master side this class
// reads, so that every refresh's bytes can be counted.
class CursesTerminal {
 public:
  CursesTerminal() {
    winsize size{};
    size.ws_col = kColumns;
    size.ws_row = kRows;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    termios modes{};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);  // as our front end has it: bytes go out unchanged
    tcsetattr(slave_, TCSANOW, &modes);
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    std::setlocale(LC_ALL, "C.UTF-8");
    screen_ = newterm("xterm-256color", out_, in_);
    if (screen_ == nullptr) return;
    raw();
    noecho();
    nonl();
    start_color();
    for (int background = 0; background < 8; ++background) {
      for (int text = 0; text < 16; ++text) {
        const Cell cell{' ', static_cast<std::uint8_t>(background << 4 | text)};
        init_pair(PairOf(cell), TerminalColour(text), TerminalColour(background));
      }
    }
    Collect();
  }

  ~CursesTerminal() {
    if (screen_ != nullptr) {
      endwin();
      Collect();
      delscreen(screen_);
    }
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  bool Ready() const { return screen_ != nullptr; }

  // Brings ncurses' screen to `after` and returns the bytes of its refresh.
  std::size_t Frame(const VideoMemory& before, const VideoMemory& after, bool first) {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const Cell cell = after.At(column, row);
        if (!first && before.At(column, row) == cell) continue;
        const wchar_t glyph[2] = {static_cast<wchar_t>(kCp437Glyphs[cell.character]), L'\0'};
        cchar_t styled{};
        setcchar(&styled, glyph, cell.Blinking() ? A_BLINK : A_NORMAL, PairOf(cell), nullptr);
        // The last cell of the screen reports an error for the cursor that
        // cannot go on; the cell itself is set.
        mvadd_wch(row - 1, column - 1, &styled);
      }
    }
    move(std::clamp(after.CursorRow(), 1, kRows) - 1, std::clamp(after.CursorColumn(), 1, kColumns) - 1);
    refresh();
    return Collect();
  }

 private:
  // Reads what ncurses wrote, up to a marker byte written after it.
  std::size_t Collect() {
    if (out_ != nullptr) std::fflush(out_);
    const char marker = '\0';
    if (write(slave_, &marker, 1) != 1) return 0;
    std::size_t count = 0;
    char buffer[4096];
    for (;;) {
      pollfd readable{master_, POLLIN, 0};
      if (poll(&readable, 1, 2000) <= 0) return count;
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return count;
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] == marker) return count;
        ++count;
      }
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
};

std::string Bytes(std::size_t value) { return std::to_string(value); }

}  // namespace

void MeasureFrames() {
  const std::vector<Picture> pictures = PlayPictures();
  // A terminal with synchronized updates, as the bracket counted in the
  // minimal encoding assumes; the other hides the cursor during a frame.
  Renderer ours(ColourMode::kAnsi16);
  ours.SetSynchronizedUpdates(true);
  Renderer oursUnsynchronized(ColourMode::kAnsi16);
  Renderer repaint(ColourMode::kAnsi16);
  repaint.SetSynchronizedUpdates(true);
  MinimalEncoder minimal;
  CursesTerminal curses;
  if (!curses.Ready()) std::printf("ncurses could not start on a pseudo-terminal\n");

  std::printf("frame figures: bytes per frame of the game screen, 16 colours, on a terminal with\n"
              "synchronized updates; the minimal encoding counts their bracket (%zu bytes) once per frame\n",
              kUpdateBracketBytes);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& picture = pictures[i];
    const VideoMemory& before = i == 0 ? picture.screen : pictures[i - 1].screen;
    std::string frame;
    ours.Frame(picture.screen, frame);
    std::string unsynchronized;
    oursUnsynchronized.Frame(picture.screen, unsynchronized);
    const std::size_t cursesBytes = curses.Ready() ? curses.Frame(before, picture.screen, i == 0) : 0;
    if (i == 0) {
      minimal.Settle(picture.screen);
      std::printf("  %s: ours %zu bytes, ncurses %zu bytes\n", picture.name.c_str(), frame.size(),
                  cursesBytes);
      continue;
    }
    const MinimalFrame least = minimal.Frame(before, picture.screen);
    if (!picture.measured) continue;

    std::string full;
    repaint.Invalidate();
    repaint.Frame(picture.screen, full);
    const double overMinimal =
        100.0 * (static_cast<double>(frame.size()) / static_cast<double>(least.bytes) - 1.0);
    const double belowRepaint = static_cast<double>(full.size()) / static_cast<double>(frame.size());

    const std::size_t withCursor = least.bytes + least.cursorPlacement;
    std::printf("  %s: %d changed cells in %d runs; the minimal encoding is %.1f x below a repaint;\n"
                "    with the cursor placed at the game's cursor (%zu B) it is %zu B, ours %+.1f %% of that;\n"
                "    ours on a terminal without synchronized updates (cursor hidden meanwhile): %zu B\n",
                picture.name.c_str(), least.cells, least.runs,
                static_cast<double>(full.size()) / static_cast<double>(least.bytes), least.cursorPlacement,
                withCursor, 100.0 * (static_cast<double>(frame.size()) / static_cast<double>(withCursor) - 1.0),
                unsynchronized.size());
    Report("frame bytes, " + picture.name + ": ours vs minimal",
           Bytes(frame.size()) + " vs " + Bytes(least.bytes) + " B (" + Format("%+.1f %%", overMinimal) + ")",
           "<= +10 %", overMinimal <= 10.0);
    const std::string repaintFigure = "frame bytes, " + picture.name + ": repaint vs ours";
    const std::string repaintMeasured =
        Bytes(full.size()) + " vs " + Bytes(frame.size()) + " B (" + Format("%.1f x", belowRepaint) + ")";
    // The twentyfold saving is asked of cursor moves that change a few cells;
    // one that brings a view another plane is held to the minimal encoding's
    // saving, less its 10 %. A probe's frame is shown beside them.
    const double minimalBelowRepaint = static_cast<double>(full.size()) / static_cast<double>(least.bytes);
    if (picture.name.rfind("cursor move", 0) == 0 && ReplacesViewPlane(pictures[i - 1].cube, picture.cube)) {
      const double goal = minimalBelowRepaint / 1.1;
      Report(repaintFigure, repaintMeasured, Format(">= minimal's %.1f x - 10 %%", minimalBelowRepaint),
             belowRepaint >= goal);
    } else if (picture.name.rfind("cursor move", 0) == 0) {
      Report(repaintFigure, repaintMeasured, ">= 20 x fewer", belowRepaint >= 20.0);
    } else {
      Note(repaintFigure, repaintMeasured);
    }
    if (curses.Ready()) {
      Report("frame bytes, " + picture.name + ": ours vs ncurses", Bytes(frame.size()) + " vs " + Bytes(cursesBytes) + " B",
             "ours <= ncurses", frame.size() <= cursesBytes);
    }
  }
}

}  // namespace astrion::bench
