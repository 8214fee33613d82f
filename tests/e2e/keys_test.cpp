// Keys reach the real program once, in order and without lag, in every loop:
// a two-player game over TCP (whose passes last the link's read bound), the
// title's pauses, the name entry.
#include <gtest/gtest.h>

#include "cube_search.h"
#include "program_screens.h"

namespace astrion::e2e {
namespace {

class KeysTest : public ::testing::TestWithParam<TerminalKind> {};

INSTANTIATE_TEST_SUITE_P(Terminals, KeysTest, ::testing::Values(TerminalKind::kKitty, TerminalKind::kLegacy), KindName);

// Lets `t` run for `wait`, reading what it writes.
void Let(Terminal& t, Millis wait) { t.WaitFor([] { return false; }, wait); }

// Keys `gap` apart, the terminal's output read meanwhile.
void TapPaced(Terminal& t, std::initializer_list<Key> keys, Millis gap) {
  for (Key key : keys) {
    t.Tap(key);
    Let(t, gap);
  }
}

// The rows that lost keys: Right x5 50 ms apart, then Enter, from 0:0:1; and
// Right x5, Down x2, PgUp x2, Enter from 0:2:4. Every key acts.
TEST_P(KeysTest, TwoPlayerRowsOverTcpLoseNoKey) {
  const int port = FreeLoopbackPort();
  Terminal client(Options().Kind(GetParam()).Arguments({"--mute", "--com1", "listen:127.0.0.1:" + std::to_string(port)}));
  Terminal server(Options().Kind(GetParam()).Arguments({"--mute", "--com1", "tcp:127.0.0.1:" + std::to_string(port)}));
  ASSERT_TRUE(WaitForMenu(client, kFirstMenu));
  ASSERT_TRUE(WaitForMenu(server, kFirstMenu));
  ASSERT_TRUE(EnterName(client, "Klara"));
  ASSERT_TRUE(EnterName(server, "Sven"));
  ASSERT_TRUE(AnswerSetUp(client, "n"));
  ASSERT_TRUE(WaitForText(client, 1, 1, "Suche Verbindung!"));
  ASSERT_TRUE(AnswerSetUp(server, "j"));
  ASSERT_TRUE(server.WaitFor([&] { return GameScreenShown(server); }, 20s)) << server.Dump();
  ASSERT_TRUE(client.WaitFor([&] { return GameScreenShown(client); }, 20s)) << client.Dump();

  // The server's turn.
  CellAt cursor{0, 0, 0};
  ASSERT_TRUE(MoveTo(server, cursor, {0, 0, 1}, true));
  TapPaced(server, {Key::kRight, Key::kRight, Key::kRight, Key::kRight, Key::kRight, Key::kEnter}, 50ms);
  EXPECT_TRUE(WaitForText(server, 17, 1, Coordinates(5, 0, 1)));
  EXPECT_TRUE(WaitForText(server, 17, 40, "gemachte Suchzüge: 1"));

  cursor = {5, 0, 1};
  ASSERT_TRUE(MoveTo(server, cursor, {0, 2, 4}, true));
  TapPaced(server, {Key::kRight, Key::kRight, Key::kRight, Key::kRight, Key::kRight, Key::kDown, Key::kDown,
                    Key::kPageUp, Key::kPageUp, Key::kSpace},
           50ms);
  EXPECT_TRUE(WaitForText(server, 17, 1, Coordinates(5, 4, 6)));
  EXPECT_TRUE(WaitForText(server, 3, 30, "x,z-Ebene bei y = 4")) << "Space after the row did not act";
  server.Tap(Key::kEsc);
  client.Tap(Key::kEsc);
}

// ESC pressed and released during the title does not end the program after
// it: the menu comes and stays.
TEST_P(KeysTest, EscDuringTheTitleIsNotCarriedPastIt) {
  Terminal t(Options().Kind(GetParam()));
  Let(t, 1000ms);
  t.Tap(Key::kEsc);
  ASSERT_TRUE(WaitForMenu(t, kFirstMenu));
  Let(t, 500ms);
  EXPECT_TRUE(t.Running()) << "ESC of the title ended the program";
  EXPECT_TRUE(MenuShown(t));
  t.Tap(Key::kEsc);
  EXPECT_EQ(t.WaitForExit(), 0);
}

// A name typed and F5 right after Enter, in one go: the name is taken, and
// F5 shows the hall of fame.
TEST_P(KeysTest, FKeyRightAfterTheNameActs) {
  Terminal t(Options().Kind(GetParam()));
  ASSERT_TRUE(WaitForMenu(t, kFirstMenu));
  t.Tap(Key::kF4);
  ASSERT_TRUE(WaitForText(t, 1, 1, "Ihr Name?: "));
  t.Type("Jürgen");
  t.Tap(Key::kEnter);
  t.Tap(Key::kF5);
  ASSERT_TRUE(WaitForText(t, 1, 17, kHallOfFameTitle));
  t.Tap(Key::kEsc);
  ASSERT_TRUE(WaitForMenu(t));
  EXPECT_TRUE(WaitForText(t, 20, 49, "[Jürgen]"));
}

}  // namespace
}  // namespace astrion::e2e
