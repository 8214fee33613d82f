#include "flow/one_game.h"

#include "cube/cube.h"
#include "flow/game_banners.h"
#include "halloffame/hall_of_fame.h"
#include "link/link.h"
#include "platform/cp437.h"
#include "platform/text_colours.h"
#include "run/key_reader.h"

namespace astrion {

namespace {

constexpr std::int16_t kShipsPerGame = 15;
// The banners stand this long, and so does the layout transfer's result.
constexpr std::uint32_t kBannerMs = 2000;
constexpr int kAllPorts = 0;

constexpr ShortString HeaderLine() {
  ShortString line = Cp437("   Astrion Vuvav 3O V1.04");
  while (line.Length() < 63) line.Append(std::uint8_t{' '});
  line.Append(Cp437("<ESC> für ENDE   "));
  return line;
}
// The full width: the cursor passes on to row 2.
constexpr ShortString kHeaderLine = HeaderLine();
static_assert(kHeaderLine.Length() == VideoMemory::kColumns);

void ResetGame(Run& run) {
  run.cube.ShipCount = kShipsPerGame;
  run.counters = GameCounters{};
  run.cube.Cursor = CursorPosition{};
  run.cube.ViewPlane = 0;
}

// The two-player steps before the game screen; false when the player left.
bool SetUp(Run& run) {
  const bool linked = run.flow.LinkMode;
  DetectComPorts(run);
  if (linked && !LinkSetUp(run)) return false;
  ResetGame(run);
  if (linked && !ExchangeNames(run)) return false;
  PlaceShips(run);
  if (!linked) return true;
  if (!TransferLayout(run)) return false;
  // The transfer pauses after its last plane; the game set-up gives the
  // players as long again before the game screen replaces the result.
  run.platform.clock.Pause(kBannerMs);
  return true;
}

void DrawGameScreen(Run& run) {
  VideoMemory& screen = run.platform.screen;
  screen.SetTextColour(colour::kLightGrey);
  screen.SetBackground(colour::kBlack);
  screen.ClearScreen();
  screen.SetTextColour(colour::kWhite);
  screen.SetBackground(colour::kRed);
  screen.MoveCursor(1, 1);
  screen.WriteText(kHeaderLine);
  screen.SetTextColour(colour::kLightGrey);
  screen.SetBackground(colour::kBlack);
  DrawSectorScreens(run);
}

void ShowBanner(Run& run, const Banner& banner) {
  VideoMemory& screen = run.platform.screen;
  screen.SetTextColour(colour::kLightGrey);
  screen.SetBackground(colour::kBlack);
  screen.ClearScreen();
  int row = banner.firstRow;
  for (const std::string_view text : banner.rows) {
    screen.MoveCursor(banner.column, row++);
    screen.WriteText(text);
  }
  run.platform.clock.Pause(kBannerMs);
}

void EndGame(Run& run) {
  if (run.flow.LinkMode) RemoveInt(run, run.link.SelectedPort);
  run.hof.HofHighlight = 0;
  // Read again, so that a file changed during the game is caught now.
  LoadHallOfFame(run);
  const bool won = run.counters.MyShipsFound == run.cube.ShipCount;
  const bool lost = run.counters.PeerShipsFound == run.cube.ShipCount;
  if (won) ShowBanner(run, kVictoryBanner);
  if (lost) ShowBanner(run, kDefeatBanner);
  if (won || lost) {
    // Another game in this folder may have saved its result meanwhile: read
    // the file once more and rank and save under its lock, so both results land.
    // Where another program keeps the lock, the result is not saved.
    std::unique_ptr<FileLock> lock;
    if (LockHallOfFame(run, lock)) {
      LoadHallOfFame(run);
      RankFinishedGame(run);
    }
  }
  ShowHallOfFame(run);
  WaitForEscape(run);
}

}  // namespace

void PlayOneGame(Run& run) {
  if (!SetUp(run)) return;
  DrawGameScreen(run);
  FlushCOM(run, kAllPorts);
  // Nothing received before this game may be taken for one of its messages.
  run.link.PendingInput.Clear();
  GameLoop(run);
  EndGame(run);
}

}  // namespace astrion
