/*
 * Picks the one line of advice printed after a run, from the run's ProgramEnd and the folders
 * involved. An empty path or string means there is no answer, and EndHint accepts an empty data
 * folder by using a general phrase. SameTerminal tells whether two descriptors show on one screen.
 */
#include "platform/host/end_hints.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/file_system.h"

namespace astrion {

std::filesystem::path PlayerDataFolder() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') return std::filesystem::path(dataHome) / "astrion";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local/share/astrion";
  return {};
}

std::string EndHint(const ProgramEnd& result, const std::filesystem::path& folder,
                    const std::filesystem::path& dataFolder) {
  if (result.fileName.empty()) return {};
  const std::string file = (folder / result.fileName).lexically_normal().string();
  // The tamper flag is enough by itself, while exit code 106 counts only together with an error
  // line. This is decided before the missing-file case.
  const bool damaged = result.fileTampered || (!result.errorLine.empty() &&
                                               result.exitCode == dos_error::kInvalidNumericFormat);
  if (damaged) {
    return "astrion: the hall of fame " + file +
           " was changed outside the game; remove it to start afresh"
           " (the astrion command then copies the starting one)";
  }
  if (!result.errorLine.empty() && result.exitCode == dos_error::kFileNotFound) {
    const std::string where = dataFolder.empty() ? "its data folder" : dataFolder.string();
    return "astrion: no hall of fame at " + file + "; the astrion command starts the game in " + where +
           " with the starting one (in the source tree: ./scripts/play)";
  }
  return {};
}

bool SameTerminal(int fdA, int fdB) {
  // st_rdev is meaningful only for device files, so other descriptors must leave before the
  // comparison.
  if (::isatty(fdA) == 0 || ::isatty(fdB) == 0) return false;
  struct stat a {};
  struct stat b {};
  if (::fstat(fdA, &a) != 0 || ::fstat(fdB, &b) != 0) return false;
  // This number names the device itself, so separately opened descriptors of one terminal match.
  return a.st_rdev == b.st_rdev;
}

}  // namespace astrion
