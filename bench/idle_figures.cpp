// What the game costs while it waits for a key: CPU and wake-ups of all its
// threads in the menu, a screen, a solo game and the two-player set-up and
// game, from /proc's per-thread figures and the scheduler's switch counts.
#include <unistd.h>

#include <filesystem>

#include "figures.h"
#include "keys.h"
#include "pty_process.h"
#include "terminal_figures.h"
#include "thread_figures.h"

namespace astrion::bench {

namespace {

using Ms = std::chrono::milliseconds;
constexpr Ms kWindow{5000};

bool Shown(PtyProcess& game, std::string_view text, std::size_t from) {
  const bool shown = game.WaitFor(text, from, std::chrono::seconds(20)) != std::string::npos;
  game.Drain(Ms(500));  // settled
  return shown;
}

}  // namespace

void MeasureIdleWaits(const Options& options) {
  const std::string folder = MakeGameFolder(options.dataFile);
  {
    PtyProcess game(options.binary, {"--mute"}, folder);
    if (!Shown(game, "<ESC> Ende", 0)) {
      Report("idle waits", "menu not reached", "-", false);
      return;
    }
    ReportIdle("main menu", MeasureIdle(game, kWindow));
    std::size_t from = game.Output().size();
    game.Send(keys::kF5);
    if (Shown(game, "Hall of Fame", from)) ReportIdle("hall-of-fame screen waiting for ESC", MeasureIdle(game, kWindow));
    game.Send(keys::kEsc);
    game.Drain(Ms(300));
    game.Send(keys::kF4);
    game.Drain(Ms(100));
    game.Send("Idle\r");
    game.Drain(Ms(200));
    from = game.Output().size();
    game.Send(keys::kF1);
    if (Shown(game, "V1.04", from)) ReportIdle("solo game without input", MeasureIdle(game, kWindow));
    game.Send(keys::kEsc);
    game.Drain(Ms(300));
    game.Send(keys::kEsc);
    game.Drain(Ms(300));
    game.Send(keys::kEsc);
    game.Wait();
  }

  // The two-player set-up: its questions, then the client waiting for the
  // server; then the game, waiting for the other player.
  const std::string serverFolder = MakeGameFolder(options.dataFile);
  const int port = 30000 + static_cast<int>(getpid() % 20000);
  PtyProcess client(options.binary, {"--mute", "--com1", "listen:127.0.0.1:" + std::to_string(port)}, folder);
  PtyProcess server(options.binary, {"--mute", "--com1", "tcp:127.0.0.1:" + std::to_string(port)}, serverFolder);
  for (PtyProcess* game : {&client, &server}) {
    Shown(*game, "<ESC> Ende", 0);
    game->Send(keys::kF4);
    game->Drain(Ms(100));
    game->Send("Idle\r");
    game->Drain(Ms(200));
  }
  client.Send(keys::kF2);
  if (Shown(client, "(J/N)", 0)) ReportIdle("two-player set-up, server question", MeasureIdle(client, kWindow));
  client.Send("n");
  if (Shown(client, "(1-1)", 0)) ReportIdle("two-player set-up, port question", MeasureIdle(client, kWindow));
  client.Send("1");
  if (Shown(client, "Suche Verbindung!", 0)) {
    ReportIdle("two-player set-up, client waiting for the server", MeasureIdle(client, kWindow));
  }
  server.Send(keys::kF2);
  server.WaitFor("(J/N)", 0, std::chrono::seconds(2));
  server.Send("j");
  server.WaitFor("(1-1)", 0, std::chrono::seconds(2));
  server.Send("1");
  if (Shown(server, "V1.04", 0) && Shown(client, "V1.04", 0)) {
    ReportIdle("two-player game, server's turn, no key", MeasureIdle(server, kWindow));
    ReportIdle("two-player game, client waiting for the peer", MeasureIdle(client, kWindow));
  }
  server.Send(keys::kEsc);
  client.Send(keys::kEsc);
  server.Drain(Ms(300));
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(serverFolder);
}

}  // namespace astrion::bench
