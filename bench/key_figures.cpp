// Keys in a two-player game: two real games over TCP on loopback, each in a
// pseudo-terminal, the server's player typing. Key to screen at a player's
// pace, a burst worked off, and a held key's overshoot after its release, as
// a legacy terminal and as a kitty-protocol terminal send them.
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <numeric>
#include <thread>

#include "figures.h"
#include "keys.h"
#include "link_pair.h"
#include "pty_process.h"
#include "support/loopback_port.h"
#include "terminal_figures.h"

namespace astrion::bench {

namespace {

using Ms = std::chrono::milliseconds;

constexpr std::string_view kFrameEnd = "\x1b[?2026l";
// A pass of the two-player loop lasts the link's read bound.
constexpr double kPassMs = 30.0;

// A key as each kind of terminal sends it: a legacy terminal only its press;
// kitty its press, repeats and release.
struct KeyBytes {
  std::string_view legacy;
  std::string_view press;
  std::string_view repeat;
  std::string_view release;
};
constexpr KeyBytes kRight{"\x1b[C", "\x1b[C", "\x1b[1;1:2C", "\x1b[1;1:3C"};
constexpr KeyBytes kLeft{"\x1b[D", "\x1b[D", "\x1b[1;1:2D", "\x1b[1;1:3D"};
constexpr KeyBytes kSpace{" ", "\x1b[32u", "\x1b[32;1:2u", "\x1b[32;1:3u"};

using testing::FreeLoopbackPort;

std::size_t CountFrames(const PtyProcess& game, std::size_t from, Clock::time_point after) {
  std::size_t count = 0;
  for (std::size_t at = game.Output().find(kFrameEnd, from); at != std::string::npos;
       at = game.Output().find(kFrameEnd, at + 1)) {
    if (game.ArrivalOf(at) > after) ++count;
  }
  return count;
}

class Typist {
 public:
  Typist(PtyProcess& game, bool kitty) : game_(game), kitty_(kitty) {}

  // Strokes `key` (kitty: press, `hold`, release); returns when it arrived in
  // full, the time from which it can act.
  Clock::time_point Stroke(const KeyBytes& key, Ms hold = Ms(40)) {
    if (!kitty_) {
      game_.Send(key.legacy);
      return Clock::now();
    }
    game_.Send(key.press);
    game_.Drain(hold);
    game_.Send(key.release);
    return Clock::now();
  }
  // The time from `arrived` to the end of the next frame, in ms; -1 if none.
  double ToFrame(std::size_t from, Clock::time_point arrived) {
    const std::size_t end = game_.WaitFor(kFrameEnd, from, Ms(500));
    if (end == std::string::npos) return -1;
    return Milliseconds(game_.ArrivalOf(end - 1) - arrived);
  }
  void Until(Clock::time_point when) {
    const auto left = when - Clock::now();
    if (left > Clock::duration::zero()) game_.Drain(std::chrono::duration_cast<Ms>(left) + Ms(1));
  }

 private:
  PtyProcess& game_;
  bool kitty_;
};

bool Connect(PtyProcess& client, PtyProcess& server) {
  // Both read at once: each asks its terminal about the kitty protocol at
  // start and takes it for a legacy one without an answer within 200 ms.
  for (int i = 0; i < 20; ++i) {
    client.Drain(Ms(10));
    server.Drain(Ms(10));
  }
  for (PtyProcess* game : {&client, &server}) {
    if (game->WaitFor("<ESC> Ende", 0, std::chrono::seconds(15)) == std::string::npos) return false;
    game->Send(keys::kF4);
    game->Drain(Ms(100));
    game->Send("Typist\r");
    game->Drain(Ms(200));
  }
  AnswerSetUp(client, "n");
  client.WaitFor("Suche Verbindung!", 0, std::chrono::seconds(2));
  AnswerSetUp(server, "j");
  const bool started = server.WaitFor("V1.04", 0, std::chrono::seconds(20)) != std::string::npos &&
                       client.WaitFor("V1.04", 0, std::chrono::seconds(20)) != std::string::npos;
  server.Drain(Ms(500));
  client.Drain(Ms(100));
  return started;
}

void MeasureKind(const Options& options, bool kitty) {
  const std::string kind = kitty ? "kitty" : "legacy";
  const GameFolder clientFolder(options.dataFile);
  const GameFolder serverFolder(options.dataFile);
  const std::string port = std::to_string(FreeLoopbackPort());
  PtyProcess client(options.binary, {"--mute", "--com1", "listen:127.0.0.1:" + port}, clientFolder.Path(), kitty);
  PtyProcess server(options.binary, {"--mute", "--com1", "tcp:127.0.0.1:" + port}, serverFolder.Path(), kitty);
  if (!Connect(client, server)) {
    Report("keys, two-player game (" + kind + ")", "game did not start", "-", false);
    return;
  }
  Typist typist(server, kitty);

  // 30 keys at 100 ms, back and forth along the row from x = 0.
  std::vector<double> lags;
  auto slot = Clock::now();
  for (int i = 0; i < 30; ++i) {
    const std::size_t from = server.Output().size();
    const auto arrived = typist.Stroke((i / 9) % 2 == 0 ? kRight : kLeft);
    lags.push_back(typist.ToFrame(from, arrived));
    slot += Ms(100);
    typist.Until(slot);
  }
  const bool allActed = std::none_of(lags.begin(), lags.end(), [](double lag) { return lag < 0; });
  const double median = Quantile(lags, 0.5);
  const double worst = Quantile(lags, 1.0);
  const double bound = kitty ? 35.0 : 65.0;
  const std::string goal = kitty ? "<= 35 ms (1 pass)" : "<= 65 ms (2 passes)";
  Report("key to screen at 100 ms pace, two players, " + kind + " (median)", Format("%.1f ms", median), goal,
         allActed && median <= bound);
  Report("key to screen at 100 ms pace, two players, " + kind + " (worst of 30)", Format("%.1f ms", worst), goal,
         allActed && worst <= bound);
  const double first = std::accumulate(lags.begin(), lags.begin() + 5, 0.0) / 5;
  const double last = std::accumulate(lags.end() - 5, lags.end(), 0.0) / 5;
  Report("growth of that lag along the row (last 5 - first 5), " + kind, Format("%+.1f ms", last - first),
         "< 10 ms", allActed && last - first < 10.0);

  // 20 keys 10 ms apart; the cursor is at x = 6.
  server.Drain(Ms(300));
  const std::size_t burstFrom = server.Output().size();
  std::vector<Clock::time_point> arrivals;
  for (int i = 0; i < 20; ++i) {
    arrivals.push_back(typist.Stroke(i % 2 == 0 ? kLeft : kRight, Ms(5)));
    server.Drain(Ms(kitty ? 5 : 10));
  }
  std::size_t end = burstFrom;
  for (int frame = 0; frame < 20 && end != std::string::npos; ++frame) {
    end = server.WaitFor(kFrameEnd, end, Ms(2000));
  }
  const double burstBound = 20 * 2 * kPassMs;
  if (end == std::string::npos) {
    Report("burst of 20 keys 10 ms apart worked off, " + kind, "not all acted", Format("<= %.0f ms", burstBound),
           false);
  } else {
    const double took = Milliseconds(server.ArrivalOf(end - 1) - arrivals.front());
    Report("burst of 20 keys 10 ms apart worked off, " + kind, Format("%.0f ms", took),
           Format("<= %.0f ms (2 passes a key)", burstBound), took <= burstBound);
  }

  // Held for 1.5 s: the terminal repeats after 500 ms, every 33 ms.
  const auto hold = [&](const KeyBytes& key, const std::string& what, const std::string& unit) {
    server.Drain(Ms(500));
    const std::size_t from = server.Output().size();
    const auto pressed = Clock::now();
    server.Send(kitty ? key.press : key.legacy);
    auto letGo = pressed;
    for (auto at = pressed + Ms(500); at < pressed + Ms(1500); at += Ms(33)) {
      typist.Until(at);
      server.Send(kitty ? key.repeat : key.legacy);
      letGo = Clock::now();
    }
    if (kitty) {
      typist.Until(pressed + Ms(1500));
      server.Send(key.release);
      letGo = Clock::now();
    }
    server.Drain(Ms(1000));
    const std::size_t after = CountFrames(server, from, letGo);
    const std::size_t during = CountFrames(server, from, pressed) - after;
    Report("overshoot after a 1.5 s hold of " + what + ", " + kind + " (" + unit + " after release)",
           std::to_string(after) + " (" + std::to_string(during) + " during)", "<= 1", after <= 1);
  };
  // Back to x = 0 first, so that Right has the row's nine cells to go.
  for (int i = 0; i < 6; ++i) {
    typist.Stroke(kLeft);
    server.Drain(Ms(100));
  }
  hold(kRight, "Right", "cells moved");
  // Space switches the view at every action, without an edge to stop it.
  hold(kSpace, "Space", "view switches");

  server.Send(keys::kEsc);
  client.Send(keys::kEsc);
  server.Drain(Ms(300));
}

}  // namespace

void MeasureKeys(const Options& options) {
  MeasureKind(options, false);
  MeasureKind(options, true);
}

}  // namespace astrion::bench
