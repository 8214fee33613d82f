// The installed game: `cmake --install` into a fresh prefix, then the astrion
// command started from a folder that has nothing to do with the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "terminal_harness.h"

namespace astrion::e2e {
namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class InstalledGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "astrion-install-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    prefix_ = pattern;
    const std::string command = std::string("'") + ASTRION_CMAKE + "' --install '" + ASTRION_BUILD_DIR +
                                "' --prefix '" + prefix_.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(prefix_, ignored);
  }

  fs::path prefix_;
};

TEST_F(InstalledGame, RunsInThePlayersDataFolderFromAnyFolder) {
  for (const char* file : {ASTRION_INSTALL_BINDIR "/astrion", "lib/games/astrion/" ASTRION_INSTALLED_PROGRAM,
                           "share/games/astrion/astrion.hit", "share/man/man6/astrion.6.gz"}) {
    EXPECT_TRUE(fs::exists(prefix_ / file)) << file;
  }
  // What offers the window on a desktop comes only with the window.
  for (const char* file : {"share/applications/astrion.desktop", "share/icons/hicolor/48x48/apps/astrion.png",
                           "share/icons/hicolor/scalable/apps/astrion.svg",
                           "share/metainfo/org.example.astrion.metainfo.xml"}) {
    EXPECT_EQ(fs::exists(prefix_ / file), ASTRION_SDL != 0) << file;
  }
  const fs::path command = prefix_ / ASTRION_INSTALL_BINDIR / "astrion";
  const fs::path data = prefix_ / "player" / "astrion";
  {
    // The harness's own folder holds no hall of fame: the title shows only
    // where the game runs in the data folder.
    Terminal t(Options().Program(command.string()).Environment("XDG_DATA_HOME", (prefix_ / "player").string())
                   .WithoutHallOfFame());
    EXPECT_TRUE(t.WaitFor([&t] { return t.Dump().find("tremix") != std::string::npos; }, 5s))
        << t.Dump() << t.ErrorOutput();
  }
  EXPECT_EQ(Content(data / "astrion.hit"), Content(prefix_ / "share/games/astrion/astrion.hit"));

  // The player's file is kept from then on, even a damaged one.
  std::string changed = Content(data / "astrion.hit");
  changed.insert(0, 1, 'x');  // a longer first name
  std::ofstream(data / "astrion.hit", std::ios::binary) << changed;
  Terminal t(Options().Program(command.string()).Environment("XDG_DATA_HOME", (prefix_ / "player").string())
                 .WithoutHallOfFame());
  ASSERT_EQ(t.WaitForExit(5s), 0) << t.Dump();
  EXPECT_NE(t.ErrorOutput().find((data / "astrion.hit").string()), std::string::npos) << t.ErrorOutput();
}

}  // namespace
}  // namespace astrion::e2e
