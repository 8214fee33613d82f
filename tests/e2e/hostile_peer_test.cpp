// The real program against a world that does not play fair: a peer that
// never pauses or floods the line, another program that keeps the hall of
// fame's lock, a file size limit, the program's own terminal named as its COM
// port, unfinished copies left by killed saves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "program_screens.h"
#include "scripted_peer.h"
#include "support/endless_sender.h"
#include "support/virtual_platform.h"

namespace astrion::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPeerWins = "#Z*50\xF5#F*60\xF5#R*15\xF5";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string StartingTable() { return ReadAll(fs::path(ASTRION_DATA_DIR) / "astrion.hit"); }

// F2, the client's answer and port 1: the program calls the peer.
::testing::AssertionResult AskForTheLink(Terminal& t) {
  if (auto answered = AnswerSetUp(t, "n"); !answered) return answered;
  return WaitForText(t, 1, 1, "Suche Verbindung!");
}

// From the menu (with a name) to the game screen, the peer serving.
::testing::AssertionResult PlayAgainst(Terminal& t, ScriptedPeer& peer) {
  if (auto asked = AskForTheLink(t); !asked) return asked;
  if (!peer.Accept()) return ::testing::AssertionFailure() << "the program did not call";
  std::atomic<bool> setUp{false};
  std::thread server([&] { setUp = peer.SetUpAsServer("Sven"); });
  const bool shown = t.WaitFor([&] { return GameScreenShown(t); }, 20s);
  server.join();
  if (!setUp || !shown) return ::testing::AssertionFailure() << "no game; the screen:\n" << t.Dump();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ToTheMenuWithAName(Terminal& t) {
  if (auto menu = WaitForMenu(t, kFirstMenu); !menu) return menu;
  return EnterName(t, "Klara");
}

// Sends `unit` every `gap` (none: as fast as the line takes it) until stopped
// or until the program hangs up.
testing::EndlessSender Sending(ScriptedPeer& peer, std::string unit, Millis gap) {
  return testing::EndlessSender([&peer, unit = std::move(unit), gap] {
    if (!peer.Send(unit, 2s)) return false;
    if (gap.count() > 0) std::this_thread::sleep_for(gap);
    return true;
  });
}

TEST(APeerThatNeverPauses, CannotKeepEscUnheardInTheSetUp) {
  ScriptedPeer peer;
  Terminal t(Options().Arguments({"--mute", "--com1", peer.Device()}));
  ASSERT_TRUE(ToTheMenuWithAName(t));
  for (const int gapMs : {1, 5, 9}) {
    SCOPED_TRACE(gapMs);
    ASSERT_TRUE(AskForTheLink(t));
    ASSERT_TRUE(peer.Accept());
    const auto trickle = Sending(peer, "x", Millis(gapMs));  // never a line end
    std::this_thread::sleep_for(300ms);
    const auto sent = Clock::now();
    t.Tap(Key::kEsc);
    ASSERT_TRUE(WaitForMenu(t, 2s));
    // Held 12 s and more before; the benchmark measures the figure.
    EXPECT_LT(Clock::now() - sent, 1s);
    EXPECT_TRUE(peer.HungUp(2s));
  }
}

// Between games the line is down, and each set-up calls afresh, so the start
// order does not matter in any game of a session.
TEST(TheLineBetweenGames, IsDownAndEachSetUpCallsAgain) {
  ScriptedPeer peer;
  Terminal t(Options().Arguments({"--mute", "--com1", peer.Device()}));
  ASSERT_TRUE(ToTheMenuWithAName(t));
  for (int game = 1; game <= 2; ++game) {
    SCOPED_TRACE(game);
    ASSERT_TRUE(PlayAgainst(t, peer));
    t.Tap(Key::kEsc);
    ASSERT_TRUE(WaitForText(t, 1, 17, kHallOfFameTitle));
    EXPECT_TRUE(peer.HungUp(2s));
    t.Tap(Key::kEsc);
    ASSERT_TRUE(WaitForMenu(t));
  }
  t.Tap(Key::kEsc);
  EXPECT_EQ(t.WaitForExit(5s), 0);
}

TEST(AFloodDuringAGame, IsCutOffAndTheGameGoesOn) {
  ScriptedPeer peer;
  Terminal t(Options().Arguments({"--mute", "--com1", peer.Device()}));
  ASSERT_TRUE(ToTheMenuWithAName(t));
  ASSERT_TRUE(PlayAgainst(t, peer));
  std::string burst;
  while (burst.size() < 65536) burst += "#Z*7\xF5";
  {
    const auto flood = Sending(peer, burst, Millis(0));
    EXPECT_TRUE(peer.HungUp(2s));
  }
  // Not called again in this game.
  EXPECT_FALSE(peer.Accept(500ms));
  t.Tap(Key::kRight);
  EXPECT_TRUE(WaitForText(t, 17, 1, Coordinates(1, 0, 0), 2s));
  t.Tap(Key::kEsc);
  EXPECT_TRUE(WaitForText(t, 1, 17, kHallOfFameTitle, 2s));
}

// With a file size limit the save fails as a full disk would: error 101
// through the end procedures, not a kill by SIGXFSZ with the terminal raw.
TEST(AFileSizeLimit, EndsTheSaveWithError101) {
  ScriptedPeer peer;
  Terminal t(Options()
                 .Program("/bin/sh")
                 .Arguments({"-c", "ulimit -f 0 && exec \"$0\" \"$@\"", ASTRION_BINARY, "--mute", "--com1",
                             peer.Device()}));
  ASSERT_TRUE(ToTheMenuWithAName(t));
  ASSERT_TRUE(PlayAgainst(t, peer));
  ASSERT_TRUE(peer.Send(kPeerWins));
  EXPECT_EQ(t.WaitForExit(10s), 101) << t.Dump();
  ExpectModesRestored(t);
  EXPECT_NE(t.ErrorOutput().find("101"), std::string::npos) << t.ErrorOutput();
  EXPECT_EQ(ReadAll(t.Folder() / "astrion.hit"), StartingTable());
  EXPECT_EQ(std::distance(fs::directory_iterator(t.Folder()), {}), 1) << "an unfinished copy was left";
}

// The voluntary and forced context switches of every thread of `pid`.
long ContextSwitches(pid_t pid) {
  long total = 0;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

// Another program keeps the hall of fame's lock: the end of the game waits
// quietly, ESC gives the wait up, and so does the bound; the result is then
// lost, the file untouched, and stderr says so.
TEST(AHeldLock, IsWaitedForQuietlyUntilEscOrTheBound) {
  ScriptedPeer peer;
  Terminal t(Options().Arguments({"--mute", "--com1", peer.Device()}));
  const int other = ::open((t.Folder() / "astrion.hit").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  ASSERT_TRUE(ToTheMenuWithAName(t));
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "ESC" : "the bound");
    ASSERT_TRUE(PlayAgainst(t, peer));
    ASSERT_TRUE(peer.Send(kPeerWins));
    // The 2 s banner, then the wait.
    const auto lost = Clock::now();
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(t.Running());
    const long before = ContextSwitches(t.Pid());
    std::this_thread::sleep_for(2s);
    EXPECT_LT(ContextSwitches(t.Pid()) - before, 20) << "wake-ups in 2 s of waiting";
    EXPECT_NE(t.Text(1, 17, 47), kHallOfFameTitle);
    if (escape) {
      const auto sent = Clock::now();
      t.Tap(Key::kEsc);
      ASSERT_TRUE(WaitForText(t, 1, 17, kHallOfFameTitle, 2s));
      EXPECT_LT(Clock::now() - sent, 1s);
    } else {
      ASSERT_TRUE(WaitForText(t, 1, 17, kHallOfFameTitle, 15s));
      EXPECT_GT(Clock::now() - lost, 11s);
    }
    t.Tap(Key::kEsc);
    ASSERT_TRUE(WaitForMenu(t));
  }
  t.Tap(Key::kEsc);
  EXPECT_EQ(t.WaitForExit(5s), 0);
  ::close(other);
  EXPECT_EQ(ReadAll(t.Folder() / "astrion.hit"), StartingTable());
  const std::string& errors = t.ErrorOutput();
  EXPECT_NE(errors.find("ESC while another program held the lock"), std::string::npos) << errors;
  EXPECT_NE(errors.find("held the lock of"), std::string::npos) << errors;
}

TEST(TheProgramsOwnTerminal, IsRefusedAsAComPort) {
  for (const char* device : {"/dev/tty", "/dev/stdin", "/dev/stdout"}) {
    SCOPED_TRACE(device);
    Terminal t(Options().Arguments({"--mute", "--com1", device}));
    EXPECT_EQ(t.WaitForExit(5s), 64);
    const std::string& errors = t.ErrorOutput();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("own terminal"), std::string::npos) << errors;
    EXPECT_EQ(t.Text(1), std::string(kColumns, ' '));
  }
}

// Unfinished copies of saves that were killed go at the start, unless a game
// is saving now (it holds the lock); other files named alike stay.
TEST(UnfinishedCopiesOfKilledSaves, GoAtTheStartUnlessAGameIsSaving) {
  for (const bool saving : {false, true}) {
    SCOPED_TRACE(saving ? "a game saving" : "no game saving");
    testing::TempDir folder;
    fs::copy_file(fs::path(ASTRION_DATA_DIR) / "astrion.hit", folder / "astrion.hit");
    for (const char* name : {"astrion.hit.a1B2c3.saving", "astrion.hit.backup", "astrion.hit.Zz9Yy8"}) {
      std::ofstream(folder / name) << "x";
    }
    const int other = ::open((folder / "astrion.hit").c_str(), O_RDONLY | O_CLOEXEC);
    if (saving) {
      ASSERT_EQ(::flock(other, LOCK_EX), 0);
    }
    Terminal t(Options().WithoutHallOfFame().Folder(folder.Path()));
    ASSERT_TRUE(WaitForMenu(t, kFirstMenu));
    EXPECT_EQ(fs::exists(folder / "astrion.hit.a1B2c3.saving"), saving);
    EXPECT_TRUE(fs::exists(folder / "astrion.hit.backup"));
    EXPECT_TRUE(fs::exists(folder / "astrion.hit.Zz9Yy8"));
    ::close(other);
    t.Tap(Key::kEsc);
    EXPECT_EQ(t.WaitForExit(5s), 0);
  }
}

}  // namespace
}  // namespace astrion::e2e
