// Two players, one in a window and one in a terminal, over TCP on the
// loopback interface: the set-up, the layout transfer, and a probe each way
// (the window's with Ctrl alone).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "program_screens.h"
#include "window_harness.h"

namespace astrion {
namespace {

using e2e::Key;
using e2e::Terminal;
using xtest::ShownScreen;
using xtest::WindowProgram;

// For a failure: a window that stopped changing may belong to a program
// that has ended, and the last picture read stays.
std::string ProgramState(WindowProgram& p) {
  const std::optional<int> status = p.WaitForExit(std::chrono::milliseconds(0));
  return (status ? "the program ended with status " + std::to_string(*status) : std::string("the program runs")) +
         "; its stderr:\n" + p.ErrorOutput();
}

::testing::AssertionResult Shows(WindowProgram& p, int row, int column, const std::string& text,
                                 xtest::Millis timeout = std::chrono::seconds(10)) {
  if (p.WaitForText(row, column, text, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no \"" << text << "\" at " << column << "," << row << "; the window:\n"
                                       << p.Dump() << ProgramState(p);
}

// The server's probe at its cursor, as its own screen shows the result: a
// count, or CubeSearch::kFoundShip.
::testing::AssertionResult ServerProbes(Terminal& server, e2e::CellAt at, int* result) {
  server.Tap(Key::kEnter);
  const e2e::Place p = e2e::InView0(at);
  if (!server.WaitFor([&] { return e2e::IsProbeResult(server.At(p.column, p.row).glyph); })) {
    return ::testing::AssertionFailure() << "no probe result; the server's screen:\n" << server.Dump();
  }
  *result = e2e::ResultOf(server.At(p.column, p.row).glyph);
  return ::testing::AssertionSuccess();
}

TEST(WindowAgainstTerminal, SetUpLayoutAndAProbeEachWayOverTcp) {
  xtest::XDisplay x;
  const int port = e2e::FreeLoopbackPort();
  WindowProgram client(x, {"--window", "--mute", "--com1", "listen:127.0.0.1:" + std::to_string(port)});
  Terminal server(e2e::Options().Arguments({"--mute", "--com1", "tcp:127.0.0.1:" + std::to_string(port)}));
  ASSERT_TRUE(client.WaitForWindow()) << client.ErrorOutput();

  ASSERT_TRUE(client.WaitFor([](const ShownScreen& s) { return s.Text(24, 26, 10) == "<ESC> Ende"; }, e2e::kFirstMenu))
      << client.Dump() << ProgramState(client);
  client.Tap("F4");
  ASSERT_TRUE(Shows(client, 1, 1, "Ihr Name?: "));
  client.Type("Klara");
  client.Tap("Return");
  ASSERT_TRUE(Shows(client, 20, 49, "[Klara]"));
  ASSERT_TRUE(e2e::WaitForMenu(server, e2e::kFirstMenu));
  ASSERT_TRUE(e2e::EnterName(server, "Sven"));

  client.Tap("F2");
  ASSERT_TRUE(Shows(client, 1, 1, "Ist dieser Rechner der Server (J/N)? "));
  client.Tap("n");
  ASSERT_TRUE(Shows(client, 2, 1, "Über welchen ComPort verläuft die Verbindung (1-1)? "));
  client.Tap("1");
  ASSERT_TRUE(Shows(client, 1, 1, "Suche Verbindung!"));
  ASSERT_TRUE(e2e::AnswerSetUp(server, "j"));

  ASSERT_TRUE(e2e::WaitForText(server, 12, 1, "Ebene 9: OK!", std::chrono::seconds(15)));
  ASSERT_TRUE(server.WaitFor([&] { return e2e::GameScreenShown(server); })) << server.Dump();
  ASSERT_TRUE(Shows(client, 22, 1, "Sven ist am Zug!", std::chrono::seconds(15)));
  EXPECT_EQ(client.Shown().Text(20, 40, 18), "Sven (Suchzüge): 0");

  // The server probes along the first row until it misses. The layout is
  // random, so a probe may find a ship: the server then keeps the turn, and
  // the window shows the find and whose turn it still is. The miss passes
  // the turn to the window.
  e2e::CellAt serverCursor{0, 0, 0};
  for (int moves = 1;; ++moves) {
    ASSERT_LT(serverCursor.x, 10) << "a ship in every cell of the row";
    int result = 0;
    ASSERT_TRUE(ServerProbes(server, serverCursor, &result));
    ASSERT_TRUE(Shows(client, 20, 40, "Sven (Suchzüge): " + std::to_string(moves) + " "));
    if (result != e2e::CubeSearch::kFoundShip) break;
    EXPECT_EQ(client.Shown().Text(20, 1, 21), "Sven (Raumschiffe): " + std::to_string(moves));
    EXPECT_EQ(client.Shown().Text(22, 1, 16), "Sven ist am Zug!");
    ASSERT_TRUE(e2e::MoveTo(server, serverCursor, {serverCursor.x + 1, 0, 0}, true));
  }
  ASSERT_TRUE(Shows(client, 22, 1, "Du bist dran!"));
  // The window's player probes with Ctrl alone.
  xtest::Xdotool({"keydown", "Control_L"});
  xtest::Xdotool({"keyup", "Control_L"});
  ASSERT_TRUE(Shows(client, 17, 40, "gemachte Suchzüge: 1 "));
  EXPECT_TRUE(e2e::WaitForText(server, 20, 40, "Klara (Suchzüge): 1 ")) << server.Dump();
}

}  // namespace
}  // namespace astrion
