// Saves the hall of fame in the given folder over and over, the small and the
// large table in turn, until it is killed.
#include <cstdio>
#include <filesystem>

#include "halloffame/hall_of_fame.h"
#include "helpers/hof_save_tables.h"
#include "support/virtual_platform.h"

int main(int argc, char** argv) {
  using namespace astrion;
  using namespace astrion::testing;
  if (argc != 2) {
    std::fprintf(stderr, "usage: hof_save_loop FOLDER\n");
    return 64;
  }
  VirtualMachine vm;
  HostFileSystem files{std::filesystem::path(argv[1])};
  Platform platform = PlatformOf(vm.platform, files);
  Run run(platform);
  for (bool large = true;; large = !large) {
    FillSaveTable(run, large);
    try {
      SaveHallOfFame(run);
    } catch (const ProgramEnd& failure) {
      std::fprintf(stderr, "%s\n", failure.errorLine.c_str());
      return failure.exitCode;
    }
  }
}
