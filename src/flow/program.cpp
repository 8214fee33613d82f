// The program body: start-up, the main menu with its dispatch, games, and the
// farewell that ends the run.
#include "flow/program.h"

#include "flow/main_menu.h"
#include "flow/name_entry.h"
#include "flow/one_game.h"
#include "halloffame/hall_of_fame.h"
#include "link/link.h"
#include "link/serial_peer_link.h"
#include "platform/cp437.h"
#include "run/key_reader.h"
#include "run/run.h"
#include "screens/screens.h"

namespace astrion {

namespace {

bool IsMenuKey(ScanCode key) {
  return key == scan::kEsc || (key >= scan::kF1 && key <= scan::kF7);
}

bool StartsGame(ScanCode key) { return key >= scan::kF1 && key <= scan::kF3; }

void StartUp(Run& run) {
  ComInit(run);
  SaveLockBits(run);
  ClearLockBits(run, kLockBits);
  FlowState& flow = run.flow;
  flow.TitleFirstTime = true;
  flow.HelpFirstTime = true;
  flow.CreditsFirstTime = true;
  flow.NameEntered = false;
  flow.PlayerName.Clear();
  LoadHallOfFame(run);
}

[[noreturn]] void Farewell(Run& run) {
  VideoMemory& screen = run.platform.screen;
  screen.ClearScreen();
  screen.MoveCursor(1, 1);
  // Not ended: the cursor stays after the text when the program is gone.
  screen.WriteText(Cp437("Tschüssi dann, bis die Tage..."));
  SetLockBits(run, run.flow.LockBitsAtStart);
  run.platform.end.EndProgram(0);
}

void ActOnMenuKey(Run& run) {
  switch (run.flow.KeyCode) {
    case scan::kEsc:
      Farewell(run);
    case scan::kF1:
      run.flow.LinkMode = false;
      break;
    case scan::kF2:
    case scan::kF3:
      run.flow.LinkMode = true;
      break;
    case scan::kF4:
      EnterName(run);
      break;
    case scan::kF5:
      ShowHallOfFame(run);
      WaitForEscape(run);
      break;
    case scan::kF6:
      ShowHelp(run);
      WaitForEscape(run);
      break;
    case scan::kF7:
      ShowCredits(run);
      WaitForEscape(run);
      break;
    default:
      break;
  }
}

// Returns when a game is to start.
void MenuLoop(Run& run) {
  for (;;) {
    ShowTitle(run);
    DrawMainMenu(run);
    do {
      ReadKeyRelease(run, run.flow.KeyCode);
    } while (!IsMenuKey(run.flow.KeyCode));
    ActOnMenuKey(run);
    if (run.flow.NameEntered && StartsGame(run.flow.KeyCode)) return;
  }
}

}  // namespace

ProgramEnd RunProgram(Platform& platform) {
  const SerialPeerLink peer;
  Run run{platform, peer};
  try {
    StartUp(run);
    for (;;) {
      // The port may still show the release that closed the last screen.
      run.flow.LastPortCode = 0;
      MenuLoop(run);
      PlayOneGame(run);
    }
  } catch (const ProgramEnd& end) {
    return end;
  } catch (...) {
    // The end procedures refer to this run: they must run before it is gone.
    platform.end.RunEndProcedures();
    throw;
  }
}

}  // namespace astrion
