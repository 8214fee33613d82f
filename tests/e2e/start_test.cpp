// How the program starts and stops before any game: its options, a missing
// hall of fame and a manipulated one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "hall_of_fame_file.h"
#include "program_screens.h"
#include "support/child_process.h"
#include "support/virtual_platform.h"

namespace astrion::e2e {
namespace {

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct WrongOption {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const WrongOption& c, std::ostream* out) { *out << c.name; }

class StartWithWrongOption : public ::testing::TestWithParam<WrongOption> {};

TEST_P(StartWithWrongOption, ExitsWith64AndOneLineBeforeAnyScreen) {
  Terminal t(Options().Arguments(GetParam().arguments));
  const auto status = t.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << t.Dump();
  EXPECT_EQ(*status, 64);
  EXPECT_EQ(LineCount(t.ErrorOutput()), 1) << t.ErrorOutput();
  EXPECT_GT(t.ErrorOutput().size(), 10u) << t.ErrorOutput();
  EXPECT_EQ(t.Output().find('\x1b'), std::string::npos) << "the terminal was touched";
}

INSTANTIATE_TEST_SUITE_P(
    Options, StartWithWrongOption,
    ::testing::Values(WrongOption{"Unknown", {"--fast"}}, WrongOption{"Argument", {"solo"}},
                      WrongOption{"MissingDevice", {"--com1"}}, WrongOption{"NoSuchPort", {"--com5", "/dev/null"}},
                      WrongOption{"BadTcp", {"--com1", "tcp:127.0.0.1"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(StartOptions, HelpNamesTheKeysForCtrlAndAlt) {
  Terminal t(Options().Arguments({"--help"}));
  EXPECT_EQ(t.WaitForExit(5s), 0);
  EXPECT_NE(t.Output().find("Enter"), std::string::npos) << t.Output();
  EXPECT_NE(t.Output().find("Tab"), std::string::npos) << t.Output();
  EXPECT_NE(t.Output().find("Alt+1 ... Alt+7"), std::string::npos) << t.Output();
  EXPECT_NE(t.Output().find("--com1"), std::string::npos) << t.Output();
}

TEST(StartWithoutHallOfFame, ReportsRunTimeError2) {
  Terminal t(Options().WithoutHallOfFame());
  const auto status = t.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << t.Dump();
  EXPECT_EQ(*status, 2);
  // The report's line, then what to do, naming the file's full path.
  ASSERT_EQ(LineCount(t.ErrorOutput()), 2) << t.ErrorOutput();
  EXPECT_TRUE(t.ErrorOutput().starts_with("Runtime error 2: ")) << t.ErrorOutput();
  const std::string fullPath = (t.Folder() / "astrion.hit").lexically_normal().string();
  EXPECT_NE(t.ErrorOutput().find("astrion: no hall of fame at " + fullPath + ";"), std::string::npos)
      << t.ErrorOutput();
  // The report stays in the terminal, and no title was drawn.
  EXPECT_NE(t.Dump().find("astrion.hit"), std::string::npos) << t.Dump();
  EXPECT_EQ(t.Dump().find("tremix"), std::string::npos) << t.Dump();
  ExpectModesRestored(t);
}

// Where stderr is the terminal, the report's line shows once, the hint below it.
TEST(StartWithoutHallOfFame, ReportLineOnceWhereStderrIsTheTerminal) {
  Terminal t(Options().WithoutHallOfFame().StderrToTerminal());
  ASSERT_EQ(t.WaitForExit(5s), 2) << t.Dump();
  const std::string screen = t.Dump();
  const std::size_t report = screen.find("Runtime error 2: ");
  ASSERT_NE(report, std::string::npos) << screen;
  EXPECT_EQ(screen.find("Runtime error 2: ", report + 1), std::string::npos) << screen;
  EXPECT_NE(screen.find("astrion: no hall of fame at ", report), std::string::npos) << screen;
}

// A hall of fame that takes long to read (4 GiB of zeros): SIGTERM still ends
// the program at once, with the terminal given back.
// No hall of fame is that long: it is refused as manipulated without being
// read (reading it took half a minute of blank screen).
TEST(StartWithAHugeHallOfFame, RefusedAtOnceAsManipulated) {
  testing::TempDir folder;
  {
    std::ofstream huge(folder / "astrion.hit", std::ios::binary);
    huge.seekp(std::streamoff{4} << 30);
    huge.put('\n');
  }
  Terminal t(Options().WithoutHallOfFame().Folder(folder.Path()));
  EXPECT_TRUE(t.WaitForText(1, 1, "Die Hall of Fame wurde unberechtigter Weise manipuliert...", 3s)) << t.Dump();
  EXPECT_EQ(t.WaitForExit(3s), 0);
  ExpectModesRestored(t);
}

// Started in a terminal with standard input closed: the program must not take
// a descriptor of its own for its input and sit in the menu for ever.
TEST(StartWithStandardInputClosed, EndsByItself) {
  testing::TempDir folder;
  std::filesystem::copy_file(std::filesystem::path(ASTRION_DATA_DIR) / "astrion.hit", folder / "astrion.hit");
  process::LaunchOptions launch;
  launch.argv = {ASTRION_BINARY};
  launch.folder = folder.Path();
  launch.input = process::StandardDescriptor::Closed();
  process::ChildProcess child(launch);
  // Generous: the program ends at once; the bound only keeps a fault from
  // hanging the test.
  std::optional<int> status;
  for (auto giveUp = std::chrono::steady_clock::now() + 30s; !status && std::chrono::steady_clock::now() < giveUp;) {
    char output[4096];
    while (::read(child.Master(), output, sizeof output) > 0) {
    }
    status = child.Reap();
    if (!status) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(status.has_value()) << "still running after 30 s";
  EXPECT_GT(*status, 0);
  EXPECT_LT(*status, 128) << "ended by a signal";
}

// A file whose entries no longer match its sum, in each field that counts.
struct Tampering {
  const char* name;
  std::size_t line;  // 0-based line of astrion.hit
  std::string (*change)(const std::string&);
};

void PrintTo(const Tampering& c, std::ostream* out) { *out << c.name; }

class StartWithManipulatedHallOfFame : public ::testing::TestWithParam<Tampering> {};

TEST_P(StartWithManipulatedHallOfFame, ShowsTheMessageAndExits0) {
  const auto lines = FileLines(std::filesystem::path(ASTRION_DATA_DIR) / "astrion.hit");
  ASSERT_EQ(lines.size(), 81u);
  std::string content;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    content += (i == GetParam().line ? GetParam().change(lines[i]) : lines[i]) + "\r\n";
  }
  Terminal t(Options().Kind(TerminalKind::kKitty).HallOfFame(content));
  const auto status = t.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << t.Dump();
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(t.Text(1, 1, 58), "Die Hall of Fame wurde unberechtigter Weise manipuliert...");
  EXPECT_EQ(t.Dump().find("tremix"), std::string::npos) << t.Dump();
  EXPECT_EQ(t.Dump().find("Tschüssi"), std::string::npos) << t.Dump();
  ExpectModesRestored(t);
  const std::string fullPath = (t.Folder() / "astrion.hit").lexically_normal().string();
  EXPECT_EQ(t.ErrorOutput(), "astrion: the hall of fame " + fullPath +
                                 " was changed outside the game; remove it to start afresh"
                                 " (the astrion command then copies the starting one)\n");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, StartWithManipulatedHallOfFame,
    ::testing::Values(
        Tampering{"LongerName", 0, [](const std::string& name) { return name + "x"; }},
        Tampering{"FewerMoves", 1, [](const std::string& moves) { return std::to_string(std::stoi(moves) - 1); }},
        Tampering{"MoreProgress", 6, [](const std::string& progress) { return std::to_string(std::stoi(progress) + 1); }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace astrion::e2e
