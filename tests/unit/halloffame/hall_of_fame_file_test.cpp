/*
 * Exercises loading and saving of the table through a file in the virtual machine's folder: the
 * text written, the round trip, the sum check, the size limit, the end at byte 26 and the error
 * codes. Many cases start from SmallTableFile, change one piece with Replaced and hand it to
 * LoadFresh, which loads it in a new run. Load and Save turn an ended program into an Outcome, so
 * a test can go on to inspect the exit code, the screen and the file left behind. Several
 * expectations rest on a new run having empty entries and a stored sum of 0.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "halloffame/entry_value.h"
#include "halloffame/real6_arithmetic.h"
#include "halloffame/text_file_reader.h"
#include "support/virtual_platform.h"
#include "unit/halloffame/hof_test_support.h"

namespace astrion::testing {
namespace {

constexpr std::string_view kTamperMessage = "Die Hall of Fame wurde unberechtigter Weise manipuliert...";

// Changes the first match only. A missing `from` fails the test but still returns the text
// unchanged, so a case that no longer fits the table is noticed instead of testing the valid file.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class HallOfFameFile : public ::testing::Test {
 protected:
  // A run that loads `content` as its first hall of fame.
  Outcome LoadFresh(const std::string& content) {
    vm.InstallFile("astrion.hit", content);
    // A new run starts with a stored sum of 0 and empty entries, so nothing from an earlier load
    // can help the content pass. It stays in `fresh` for the test to inspect or to load again.
    fresh = std::make_unique<astrion::Run>(vm.platform);
    return Load(*fresh);
  }

  // Declared first and so destroyed last: both runs are built on its platform.
  VirtualMachine vm;
  astrion::Run run{vm.platform};
  std::unique_ptr<astrion::Run> fresh;
};

TEST_F(HallOfFameFile, SaveWritesEightyOneLinesOfTheFormat) {
  FillSmallTable(run);
  ASSERT_FALSE(Save(run).ended);
  EXPECT_EQ(vm.ReadFile("astrion.hit"), SmallTableFile());
  // The sum is compared as a Real6 parsed from the plain number, since the file holds it in
  // exponent form.
  Real6 expected;
  ASSERT_TRUE(ParseReal6("220795", expected));
  EXPECT_EQ(run.hof.HofStoredSum, expected);
}

TEST_F(HallOfFameFile, SavedTablesLoadBackIdenticalAndPass) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    for (HofEntry& entry : run.hof.HallOfFame) {
      entry.HofName.Clear();
      // About a quarter of the names get the full 255 characters; the others have 0 to 11, so
      // empty names occur too.
      const std::size_t length = random() % 4 == 0 ? 255 : random() % 12;
      // Any byte but the three that end lines or the file; a lone LF stays in the name.
      for (std::size_t i = 0; i < length; ++i) {
        std::uint8_t byte = static_cast<std::uint8_t>(random());
        if (byte == 13 || byte == 26) byte = 0x94;
        entry.HofName.Append(byte);
      }
      // Takes the low 16 bits of the random number, so negative move counts are covered as well.
      entry.HofMoves = static_cast<std::int16_t>(random());
      entry.HofProgress = static_cast<std::int16_t>(random() % 2 == 0 ? random() % 101 : random());
      entry.HofDate = ShortString("07.05.1995");
    }
    ASSERT_FALSE(Save(run).ended);
    astrion::Run loaded(vm.platform);
    ASSERT_FALSE(Load(loaded).ended) << "round " << round;
    EXPECT_EQ(loaded.hof.HallOfFame, run.hof.HallOfFame);
    EXPECT_EQ(loaded.hof.HofStoredSum, run.hof.HofStoredSum);
    // The load adds up its own sum from the entries; it has to meet the sum the save stored, which
    // is what lets the table pass.
    EXPECT_EQ(loaded.hof.HofRunningSum, run.hof.HofStoredSum);
  }
}

TEST_F(HallOfFameFile, ChangedEntriesAreReportedAsManipulated) {
  struct Case {
    std::string_view what;
    std::string_view from;
    std::string_view to;
    bool passes;
  };
  // The patterns include line ends where a number must be matched as a whole line. The blank
  // before 2.2 belongs to the sum line, so the pattern with it finds the progress of entry 20 and
  // not that of an earlier empty entry.
  const Case cases[] = {
      {"a longer name", "Ann\r\n", "Anne\r\n", false},
      {"a shorter name", "Bo\r\n", "B\r\n", false},
      {"a move count", "\r\n120\r\n", "\r\n119\r\n", false},
      {"a negative move count", "\r\n-7\r\n", "\r\n7\r\n", false},
      {"a progress", "\r\n55\r\n", "\r\n56\r\n", false},
      {"the last, empty entry filled in", "0\r\n\r\n 2.2", "1\r\n\r\n 2.2", false},
      {"the sum", "2.20795000000000", "2.20796000000000", false},
      {"only a date", "01.02.1995", "31.12.1999", true},
      // Only the length of a name enters the sum.
      {"a name of the same length", "Ann\r\n", "Bob\r\n", true},
      {"the same number written otherwise", "\r\n120\r\n", "\r\n  +0120 \r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vm.screen.ClearScreen();
    vm.screen.MoveCursor(5, 10);
    // Text on row 10 that must be gone afterwards: it shows that the message appears on a cleared
    // screen.
    vm.screen.WriteText(std::string_view("stale"));
    const Outcome outcome = LoadFresh(Replaced(SmallTableFile(), c.from, c.to));
    if (c.passes) {
      EXPECT_FALSE(outcome.ended);
      continue;
    }
    ASSERT_TRUE(outcome.ended);
    // A failed sum check ends the program with code 0 and no error line, unlike the file errors,
    // which carry a number.
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.errorLine, "");
    // The message has 58 characters, so 22 blanks fill the row; the cursor then stands on row 2.
    EXPECT_EQ(vm.Row(1), std::string(kTamperMessage) + std::string(80 - kTamperMessage.size(), ' '));
    EXPECT_EQ(vm.Row(10), std::string(80, ' '));
    EXPECT_EQ(vm.screen.CursorRow(), 2);
  }
}

// No save writes more than a few KiB: a longer file is refused as soon as its
// size is known, and no file is read beyond 64 KiB however it grows.
TEST_F(HallOfFameFile, AFileLongerThanAnyTableIsRefusedWithoutReadingIt) {
  const std::string valid = SmallTableFile();
  struct Case {
    const char* what;
    std::uint64_t size;  // the file: the valid table, then zeros up to this size
    bool passes;
  };
  // The limit is inclusive: 65536 bytes pass and 65537 do not, although both files begin with the
  // same valid table. The zeros behind the sum line do not disturb the load.
  const Case cases[] = {
      {"a valid table with room to spare", 64 * 1024, true},
      {"a valid table padded past 64 KiB", 64 * 1024 + 1, false},
      {"4 GiB, sparse", 4ull << 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vm.InstallFile("astrion.hit", valid);
    // Growing a file with truncate adds zeros without writing them, so the 4 GiB case needs hardly
    // any disk space.
    ASSERT_EQ(::truncate((vm.folder / "astrion.hit").c_str(), static_cast<off_t>(c.size)), 0);
    fresh = std::make_unique<astrion::Run>(vm.platform);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = Load(*fresh);
    // Reading 4 GiB takes tens of seconds; refusing it takes nothing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(outcome.ended, !c.passes);
    if (!c.passes) {
      EXPECT_EQ(outcome.exitCode, 0);
      EXPECT_EQ(vm.Row(1).substr(0, kTamperMessage.size()), kTamperMessage);
    }
  }
}

// The read stops at the limit also where the size is not known beforehand.
TEST(TextFileReaderLimit, ReadsNoFurtherThanItsLimit) {
  // Fills whatever buffer it is given and never reports an end, so only the reader's own limit can
  // stop the reading. It counts the bytes handed out.
  class EndlessFile final : public FileReader {
   public:
    int Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
      std::fill(buffer.begin(), buffer.end(), std::uint8_t{'x'});
      got = buffer.size();
      read += got;
      return dos_error::kNone;
    }
    std::uint64_t read = 0;
  };
  EndlessFile file;
  TextFileReader reader(file, 1000);
  ShortString line;
  // The data has no line end, so the line runs to the limit; its first 255 characters are kept and
  // no error is reported.
  EXPECT_EQ(reader.ReadLine(line), dos_error::kNone);
  bool atEnd = false;
  EXPECT_EQ(reader.AtEnd(atEnd), dos_error::kNone);
  EXPECT_TRUE(atEnd);
  EXPECT_TRUE(reader.OverLong());
  EXPECT_EQ(line.Length(), ShortString::kCapacity);
  // The count may pass the limit by up to one chunk, as the reader fetches its data in chunks.
  EXPECT_LE(file.read, 1000u + TextFileReader::kChunk);
}

TEST_F(HallOfFameFile, EmptyFilePassesWithAnEmptyTable) {
  EXPECT_FALSE(LoadFresh("").ended);
  // `run` has loaded nothing, so its table serves as the picture of an untouched one.
  EXPECT_EQ(fresh->hof.HallOfFame, run.hof.HallOfFame);
  EXPECT_TRUE(fresh->hof.HofStoredSum.IsZero());
  EXPECT_TRUE(fresh->hof.HofRunningSum.IsZero());
}

TEST_F(HallOfFameFile, WithoutItsSumLineOnlyATableOfNothingPasses) {
  std::string file = SmallTableFile();
  // Cuts off the sum line. The stored sum then stays 0 while the entries add up to 220795, so the
  // check fails.
  file.erase(file.find(" 2.2"));
  const Outcome outcome = LoadFresh(file);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 0);

  std::string nothing;
  // Twenty entries of four lines each, with no name, no moves and no progress, add up to 0, which
  // equals the sum that was not read.
  for (int i = 0; i < 20; ++i) nothing += "\r\n0\r\n0\r\n\r\n";
  EXPECT_FALSE(LoadFresh(nothing).ended);
}

TEST_F(HallOfFameFile, ByteTwentySixEndsTheFileAndUnreadFieldsKeepTheirValues) {
  ASSERT_FALSE(LoadFresh(SmallTableFile()).ended);
  // The match begins at Bo's empty date line, and its first 4 bytes also take in the empty name
  // line of entry 3. The file therefore ends just before the moves of entry 3.
  const std::string firstTwoEntries = SmallTableFile().substr(0, SmallTableFile().find("\r\n\r\n0") + 4);
  // What follows the byte 26 would be an error if it were read.
  vm.InstallFile("astrion.hit", firstTwoEntries + "\x1a" + "x\r\nabc\r\n");
  // This run has loaded the full table before: the entries not read keep their values and the
  // stored sum is still 220795, so the check passes.
  EXPECT_FALSE(Load(*fresh).ended);
  EXPECT_EQ(fresh->hof.HallOfFame[1], Entry("Bo", -7, 100, ""));

  // The same file in a run that has not loaded before: the stored sum is 0.
  EXPECT_TRUE(LoadFresh(firstTwoEntries + "\x1a").ended);
  // A byte 26 inside a name cuts it short.
  EXPECT_TRUE(LoadFresh(Replaced(SmallTableFile(), "Ann", "A\x1ann")).ended);
}

TEST_F(HallOfFameFile, ANameLineKeepsItsFirst255Characters) {
  FillSmallTable(run);
  run.hof.HallOfFame[0].HofName = ShortString(std::string(255, 'x'));
  ASSERT_FALSE(Save(run).ended);
  const std::string saved = vm.ReadFile("astrion.hit");
  // The first match is the end of the 255 x, so the name line grows to 300 characters. The 45 y
  // are dropped on loading, and the sum, which counts the length as 255, still fits.
  ASSERT_FALSE(LoadFresh(Replaced(saved, "xxx\r\n", "xxx" + std::string(45, 'y') + "\r\n")).ended);
  EXPECT_EQ(fresh->hof.HallOfFame, run.hof.HallOfFame);
}

TEST_F(HallOfFameFile, ASaveAlwaysWritesEightyOneLines) {
  // The load takes no notice of lines after the sum, and the save does not carry them over.
  ASSERT_FALSE(LoadFresh(SmallTableFile() + "line 82\r\nline 83\r\n").ended);
  ASSERT_FALSE(Save(*fresh).ended);
  EXPECT_EQ(vm.ReadFile("astrion.hit"), SmallTableFile());
}

TEST_F(HallOfFameFile, FileFailuresEndWithTheirErrorNumber) {
  struct Case {
    std::string_view what;
    std::function<void(const std::filesystem::path&)> prepare;
    bool save;
    int exitCode;
  };
  // The returned function keeps its own copy of the content, because it is called long after the
  // argument is gone.
  const auto install = [](std::string content) {
    return [content](const std::filesystem::path& folder) {
      std::ofstream(folder / "astrion.hit", std::ios::binary) << content;
    };
  };
  const Case cases[] = {
      {"no file", [](const std::filesystem::path&) {}, false, 2},
      {"a letter in a moves line", install(Replaced(SmallTableFile(), "120", "12O")), false, 106},
      {"a letter in a progress line", install(Replaced(SmallTableFile(), "\r\n55", "\r\nx")), false, 106},
      {"a sum line that is no number", install(Replaced(SmallTableFile(), " 2.2", " Z2.2")), false, 106},
      {"a folder where the file belongs",
       [](const std::filesystem::path& folder) { std::filesystem::create_directory(folder / "astrion.hit"); },
       false, 5},
      {"a folder where the file belongs, on saving",
       [](const std::filesystem::path& folder) { std::filesystem::create_directory(folder / "astrion.hit"); },
       true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own machine, so a folder or file made by one case cannot stand in the way
    // of the next.
    VirtualMachine machine;
    c.prepare(machine.folder.Path());
    astrion::Run failing(machine.platform);
    FillSmallTable(failing);
    const Outcome outcome = c.save ? Save(failing) : Load(failing);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_NE(outcome.errorLine.find("astrion.hit"), std::string::npos) << outcome.errorLine;
    // The error is also reported on the screen, from the upper left corner, with the same number
    // as the exit code.
    const std::string report = "Runtime error " + std::to_string(c.exitCode) + ":";
    EXPECT_EQ(machine.Text(1, 1, static_cast<int>(report.size())), report);
  }
}

TEST_F(HallOfFameFile, AFullDiskEndsTheSaveWithError101AndKeepsTheOldFile) {
  vm.InstallFile("astrion.hit", SmallTableFile());
  run.hof.HallOfFame[5] = Entry("Neu", 3, 3, "");
  // A file size limit stands in for a full disk: writing beyond it fails.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // The 18 empty entries alone take 180 bytes, so the save is sure to run into this limit. Only
  // the soft limit is lowered, which lets the process raise it again afterwards.
  small.rlim_cur = 100;
  // Exceeding the limit raises SIGXFSZ, which by default kills the process; ignored, it lets the
  // write fail with an error the save can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Save catches the end of the program, so the limit and the handler are put back before anything
  // is checked.
  const Outcome outcome = Save(run);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 101);
  EXPECT_EQ(vm.ReadFile("astrion.hit"), SmallTableFile());
  // Nothing of the unfinished file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vm.folder.Path()), {}), 1);
}

}  // namespace
}  // namespace astrion::testing
