/*
 * Turns a DOS error number and a file name into a one-line report, shows it on the screen and ends
 * the program. RunTimeErrorLine builds the text around the wording that Meaning picks.
 * RunTimeError builds it once, prints it, then hands the number, the line and the name to the
 * platform's end procedures.
 */
#include "platform/run_time_error.h"

#include "platform/file_system.h"

namespace astrion {

namespace {

// The returned view points at a string literal, so it outlives the call; the text with the file
// name needs storage and goes into the caller's `detail`.
std::string_view Meaning(int errorNumber, std::string_view fileName, std::string& detail) {
  switch (errorNumber) {
    case dos_error::kFileNotFound:
      detail = std::string(fileName) + " is missing from the current folder";
      return "file not found";
    case dos_error::kAccessDenied:
      detail = std::string(fileName) + " may not be opened or written here";
      return "file access denied";
    case dos_error::kReadError:
      detail = std::string(fileName) + " could not be read";
      return "disk read error";
    case dos_error::kDiskWriteError:
      detail = std::string(fileName) + " could not be written (is the disk full?)";
      return "disk write error";
    case dos_error::kInvalidNumericFormat:
      detail = std::string(fileName) + " holds text where a number belongs";
      return "invalid numeric format";
    default:
      detail = std::string(fileName);
      return "I/O error";
  }
}

}  // namespace

std::string RunTimeErrorLine(int errorNumber, std::string_view fileName) {
  std::string detail;
  const std::string_view meaning = Meaning(errorNumber, fileName, detail);
  return "Runtime error " + std::to_string(errorNumber) + ": " + std::string(meaning) + ": " +
         detail;
}

void RunTimeError(Platform& platform, int errorNumber, std::string_view fileName) {
  const std::string line = RunTimeErrorLine(errorNumber, fileName);
  VideoMemory& screen = platform.screen;
  // In column 1 the line is still fresh, and ending it would leave a blank row.
  if (screen.CursorColumn() != 1) screen.EndLine();
  // Every byte of the report is plain ASCII, hence already CP437.
  screen.WriteText(std::string_view(line).substr(0, VideoMemory::kColumns));
  screen.EndLine();
  platform.end.EndProgram(ProgramEnd::OfFile(errorNumber, line, std::string(fileName), false));
}

}  // namespace astrion
