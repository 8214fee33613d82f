// The hall of fame in a folder that holds something other than a plain file
// of the player's: a FIFO, a device, links, a file the player may not write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/virtual_platform.h"
#include "unit/halloffame/hof_test_support.h"

namespace astrion::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class OddFiles : public ::testing::Test {
 protected:
  fs::path File() const { return vm.folder / "astrion.hit"; }
  void Write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The small table with one entry more, saved by the run.
  Outcome SaveChangedTable() {
    FillSmallTable(run);
    run.hof.HallOfFame[2] = Entry("Neu", 3, 3, "");
    return Save(run);
  }

  VirtualMachine vm;
  astrion::Run run{vm.platform};
};

TEST_F(OddFiles, AnythingButARegularFileEndsTheLoadWithError5) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      // Opening a FIFO for reading would wait for a writer for ever.
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
      // Reading a device like this would never end.
      {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
      {"a folder", [](const fs::path& file) { fs::create_directory(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualMachine machine;
    c.make(machine.folder / "astrion.hit");
    astrion::Run loading(machine.platform);
    const Outcome outcome = Load(loading);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, 5);
    EXPECT_NE(outcome.errorLine.find("astrion.hit"), std::string::npos) << outcome.errorLine;
  }
}

// The front end ends the program from the check when a signal came; a file
// that takes long to read must reach the check as it goes.
TEST_F(OddFiles, TheLoadOfALongFileAndTheWaitForALockPassTheEndCheck) {
  {
    std::ofstream huge(File(), std::ios::binary);
    huge.seekp(60 << 10);  // 60 KiB of zeros without a line end: 120 reads
    huge.put('\n');
  }
  int checks = 0;
  vm.files.SetEndCheck([&] {
    if (++checks == 100) vm.end.EndProgram(143);
  });
  const Outcome loading = Load(run);
  EXPECT_TRUE(loading.ended);
  EXPECT_EQ(loading.exitCode, 143);

  // Another program holds the lock and never gives it back.
  const int other = ::open(File().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  checks = 0;
  std::unique_ptr<FileLock> lock;
  const Outcome locking = RunToEnd([&] { LockHallOfFame(run, lock); });
  ::close(other);
  EXPECT_TRUE(locking.ended);
  EXPECT_EQ(locking.exitCode, 143);
}

TEST_F(OddFiles, ALinkedFileStaysALinkAndItsTargetGetsTheTable) {
  TempDir elsewhere;
  Write(elsewhere / "real.hit", SmallTableFile());
  fs::create_symlink(elsewhere / "real.hit", File());
  ASSERT_FALSE(SaveChangedTable().ended);
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_NE(Read(elsewhere / "real.hit"), SmallTableFile());
  astrion::Run again(vm.platform);
  ASSERT_FALSE(Load(again).ended);
  EXPECT_EQ(again.hof.HallOfFame[2].HofName, ShortString("Neu"));
  // Nothing is left beside the target or the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.Path()), {}), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(vm.folder.Path()), {}), 1);
}

TEST_F(OddFiles, ALinkWhereTheOldTemporaryFileWasIsNotFollowed) {
  TempDir elsewhere;
  Write(elsewhere / "victim", "precious");
  Write(File(), SmallTableFile());
  fs::create_symlink(elsewhere / "victim", vm.folder / "astrion.hit.new");
  ASSERT_FALSE(SaveChangedTable().ended);
  EXPECT_EQ(Read(elsewhere / "victim"), "precious");
  EXPECT_TRUE(fs::is_symlink(vm.folder / "astrion.hit.new"));
  EXPECT_FALSE(fs::is_symlink(File()));
  EXPECT_NE(Read(File()), SmallTableFile());
}

TEST_F(OddFiles, TheSavedFileKeepsTheOldOnesMode) {
  Write(File(), SmallTableFile());
  fs::permissions(File(), fs::perms(0640));
  ASSERT_FALSE(SaveChangedTable().ended);
  EXPECT_EQ(fs::status(File()).permissions(), fs::perms(0640));
  EXPECT_NE(Read(File()), SmallTableFile());
}

// Runs `save` in a child process as a user who owns neither the file nor the
// folder (root may write anything); returns its exit code.
int SaveAsAnotherUser(const std::function<int()>& save) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(120);
    }
    ::_exit(save());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(OddFiles, AFileOrFolderThePlayerMayNotWriteEndsTheSaveWithError5) {
  struct Case {
    const char* what;
    fs::perms file;
    fs::perms folder;
  };
  const Case cases[] = {
      {"a read-only file in a writable folder", fs::perms(0444), fs::perms(0777)},
      {"a writable file in a read-only folder", fs::perms(0666), fs::perms(0555)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualMachine machine;
    const fs::path file = machine.folder / "astrion.hit";
    Write(file, SmallTableFile());
    fs::permissions(file, c.file);
    fs::permissions(machine.folder.Path(), c.folder);
    const int exitCode = SaveAsAnotherUser([&] {
      astrion::Run saving(machine.platform);
      FillSmallTable(saving);
      saving.hof.HallOfFame[2] = Entry("Neu", 3, 3, "");
      return Save(saving).exitCode;
    });
    fs::permissions(machine.folder.Path(), fs::perms(0700));
    EXPECT_EQ(exitCode, 5);
    EXPECT_EQ(Read(file), SmallTableFile());
    EXPECT_EQ(fs::status(file).permissions(), c.file);
    EXPECT_EQ(std::distance(fs::directory_iterator(machine.folder.Path()), {}), 1);
  }
}

}  // namespace
}  // namespace astrion::testing
