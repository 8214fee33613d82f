// The executable itself, for what it does before it takes the terminal over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace astrion {
namespace {

struct Outcome {
  // Exit statuses lie between 0 and 255, so -1 remains only when the program was not started or
  // did not exit normally, for example after a signal.
  int status = -1;
  std::string out;
  std::string err;
};

// The link leads to the running test program, so the result does not depend on the working
// directory: /b/tests/t gives /b/astrion.
std::filesystem::path Binary() {
  // The test programs are built into tests/ beside the executable.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "astrion";
}

// Reads to the end of the pipe and then closes fd, which it takes over from the caller. The end
// comes only when every copy of the write end is closed.
std::string ReadAll(int fd) {
  std::string text;
  std::array<char, 4096> buffer{};
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// Runs the executable with /dev/null as its input and a pipe for each output. Both pipes are read
// before waitpid, because a child blocked on a full pipe would never exit.
Outcome RunAstrion(std::vector<std::string> arguments) {
  std::array<int, 2> out{};
  std::array<int, 2> err{};
  EXPECT_EQ(::pipe(out.data()), 0);
  EXPECT_EQ(::pipe(err.data()), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  const std::string binary = Binary().string();
  arguments.insert(arguments.begin(), binary);
  std::vector<char*> argv;
  // argv points into these strings, so arguments must not change between here and the spawn.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent's write ends have to be closed before reading, or ReadAll would wait forever for
  // the end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  Outcome outcome;
  outcome.out = ReadAll(out[0]);
  outcome.err = ReadAll(err[0]);
  int status = 0;
  if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
  }
  return outcome;
}

TEST(EntryPoint, WrongOptionsEndWithStatus64AndOneLineBeforeAnyScreen) {
  if (!std::filesystem::exists(Binary())) GTEST_SKIP() << "astrion is not built";
  for (std::vector<std::string> words :
       {std::vector<std::string>{"--bogus"}, {"--mute", "--com9", "/dev/ttyS0"},
        {"--com1", "tcp:host:0"}, {"--com2"}, {"extra"}}) {
    SCOPED_TRACE(words.front());
    const Outcome outcome = RunAstrion(words);
    EXPECT_EQ(outcome.status, 64);
    EXPECT_EQ(outcome.out, "");  // not a byte to the terminal
    // An empty text must be caught first: find would return npos, size() - 1 would wrap to the
    // same value, and the next check would pass.
    ASSERT_FALSE(outcome.err.empty());
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  }
}

TEST(EntryPoint, HelpAndVersionAnswerOnStdoutAndEndWell) {
  if (!std::filesystem::exists(Binary())) GTEST_SKIP() << "astrion is not built";
  const Outcome version = RunAstrion({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "astrion 1.04\n");
  EXPECT_EQ(version.err, "");
  const Outcome help = RunAstrion({"--mute", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: astrion")) << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(RunAstrion({"-V"}).out, version.out);
  EXPECT_EQ(RunAstrion({"-h"}).out, help.out);
}

}  // namespace
}  // namespace astrion
