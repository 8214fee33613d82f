/*
 * Checks the advice given after the program ends, the choice of the player's data folder and the
 * comparison of two terminal descriptors. EndHint takes the way the program ended, the folder it
 * ran in and the player's own folder, and returns an empty string when it has no advice. The
 * folder test changes the environment of the whole process, so each of its blocks puts it back
 * through ScopedVariable.
 */
#include "platform/host/end_hints.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace astrion {
namespace {

const std::filesystem::path kFolder = "/home/anna/.local/share/astrion";
const std::filesystem::path kElsewhere = "/home/anna/src/astrion";

TEST(EndHint, NamesTheFullPathAndHowToStartAfresh) {
  struct Case {
    const char* name;
    ProgramEnd result;
    std::filesystem::path folder;
    std::string expected;  // empty: no hint
  };
  // In the first case the code is 0 and the flag alone marks the file as changed; error 106 leads
  // to the same text. The missing file is sought in kElsewhere, so that its hint must tell the two
  // folders apart: where the file was expected and where the command starts the game.
  const Case cases[] = {
      {"tampered", ProgramEnd::OfFile(0, {}, "astrion.hit", true), kFolder,
       "astrion: the hall of fame /home/anna/.local/share/astrion/astrion.hit was changed outside the game; "
       "remove it to start afresh (the astrion command then copies the starting one)"},
      {"damaged number", ProgramEnd::OfFile(106, "Runtime error 106: ...", "astrion.hit", false), kFolder,
       "astrion: the hall of fame /home/anna/.local/share/astrion/astrion.hit was changed outside the game; "
       "remove it to start afresh (the astrion command then copies the starting one)"},
      {"missing", ProgramEnd::OfFile(2, "Runtime error 2: ...", "astrion.hit", false), kElsewhere,
       "astrion: no hall of fame at /home/anna/src/astrion/astrion.hit; the astrion command starts the game "
       "in /home/anna/.local/share/astrion with the starting one (in the source tree: ./scripts/play)"},
      {"not writable", ProgramEnd::OfFile(5, "Runtime error 5: ...", "astrion.hit", false), kFolder, ""},
      {"normal end", ProgramEnd(0), kFolder, ""},
      {"hang-up", ProgramEnd(129), kFolder, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EndHint(c.result, c.folder, kFolder), c.expected) << c.name;
  }
}

// Sets an environment variable for one scope, as it was before afterwards.
class ScopedVariable {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object, as the literals
  // here do. The old value is copied before setenv can replace the text that getenv points to. An
  // empty optional records that the variable was unset, which is not the same as an empty value.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PlayerDataFolder, XdgDataHomeFirstThenHome) {
  {
    ScopedVariable home("HOME", "/home/anna");
    ScopedVariable data("XDG_DATA_HOME", "/data/anna");
    EXPECT_EQ(PlayerDataFolder(), "/data/anna/astrion");
  }
  {
    ScopedVariable home("HOME", "/home/anna");
    ScopedVariable data("XDG_DATA_HOME", "relative/data");  // invalid: ignored
    EXPECT_EQ(PlayerDataFolder(), "/home/anna/.local/share/astrion");
  }
  {
    ScopedVariable home("HOME", nullptr);
    // Null unsets the variable. With neither one set there is nothing to build a folder from, and
    // the path is empty.
    ScopedVariable data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(PlayerDataFolder(), "");
  }
}

TEST(SameTerminal, OnlyTheSameTerminalDevice) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // dup gives a second descriptor of the same device, so the descriptor numbers may differ and
  // still match.
  const int again = ::dup(slave);
  int otherMaster = -1;
  int otherSlave = -1;
  ASSERT_EQ(::openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr), 0);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);

  EXPECT_TRUE(SameTerminal(slave, again));
  EXPECT_FALSE(SameTerminal(slave, otherSlave));
  EXPECT_FALSE(SameTerminal(slave, pipeEnds[1]));
  // Even a descriptor compared with itself gives false when it is a pipe, so being the same file
  // is not enough.
  EXPECT_FALSE(SameTerminal(pipeEnds[0], pipeEnds[0]));
  for (int fd : {master, slave, again, otherMaster, otherSlave, pipeEnds[0], pipeEnds[1]}) ::close(fd);
}

}  // namespace
}  // namespace astrion
