// The file "astrion.hit": 81 lines of CR LF, four per entry (name, moves,
// progress, date) and the tamper sum.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "halloffame/entry_value.h"
#include "halloffame/hall_of_fame.h"
#include "halloffame/real6_arithmetic.h"
#include "halloffame/text_file_reader.h"
#include "platform/cp437.h"
#include "platform/run_time_error.h"

namespace astrion {

namespace {

constexpr std::string_view kFileName = "astrion.hit";
constexpr ShortString kTamperMessage = Cp437("Die Hall of Fame wurde unberechtigter Weise manipuliert...");

// The longest file a save writes: every name and date 255 bytes, every number
// 6 characters ("-32768"), the sum line, each line with its CR LF.
constexpr std::size_t kLineEnd = 2;
constexpr std::size_t kMaxEntryBytes = 2 * (ShortString::kCapacity + kLineEnd) + 2 * (6 + kLineEnd);
constexpr std::size_t kMaxFileBytes = kHofEntries * kMaxEntryBytes + 23 + kLineEnd;
// Far beyond any file a save writes, or an editor could make of one by hand:
// anything longer is not a hall of fame, and is not read to its end.
constexpr std::uint64_t kLongestHallOfFame = 64 * 1024;
static_assert(kMaxFileBytes < kLongestHallOfFame);

class FileImage {
 public:
  void Append(std::string_view bytes) {
    for (char c : bytes) bytes_[length_++] = static_cast<std::uint8_t>(c);
  }
  void AppendLine(const ShortString& line) {
    Append(line.View());
    Append("\r\n");
  }
  void AppendNumberLine(std::int16_t value) {
    char digits[8] = {};
    std::size_t count = 0;
    std::int32_t rest = value < 0 ? -static_cast<std::int32_t>(value) : value;
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    if (value < 0) digits[count++] = '-';
    for (std::size_t i = count; i-- > 0;) bytes_[length_++] = static_cast<std::uint8_t>(digits[i]);
    Append("\r\n");
  }
  std::span<const std::uint8_t> Content() const { return {bytes_.data(), length_}; }

 private:
  std::array<std::uint8_t, kMaxFileBytes> bytes_{};
  std::size_t length_ = 0;
};

void Check(Run& run, int error) {
  if (error != dos_error::kNone) RunTimeError(run.platform, error, kFileName);
}

Real6 EntryShare(const HofEntry& entry) {
  return HofEntryValue(static_cast<int>(entry.HofName.Length()), entry.HofMoves, entry.HofProgress);
}

// The four fields of one entry, each only while the file has not ended; a
// field that is not read keeps its value.
void ReadEntry(Run& run, TextFileReader& reader, HofEntry& entry) {
  bool atEnd = false;
  Check(run, reader.AtEnd(atEnd));
  if (!atEnd) Check(run, reader.ReadLine(entry.HofName));
  Check(run, reader.AtEnd(atEnd));
  if (!atEnd) {
    Check(run, reader.ReadInteger(entry.HofMoves));
    Check(run, reader.SkipLine());
  }
  Check(run, reader.AtEnd(atEnd));
  if (!atEnd) {
    Check(run, reader.ReadInteger(entry.HofProgress));
    Check(run, reader.SkipLine());
  }
  Check(run, reader.AtEnd(atEnd));
  if (!atEnd) Check(run, reader.ReadLine(entry.HofDate));
}

[[noreturn]] void ReportManipulation(Run& run) {
  VideoMemory& screen = run.platform.screen;
  screen.ClearScreen();
  screen.WriteText(kTamperMessage);
  screen.EndLine();
  run.platform.end.EndProgram(ProgramEnd::OfFile(0, {}, std::string(kFileName), true));
}

}  // namespace

void LoadHallOfFame(Run& run) {
  HallOfFameState& hof = run.hof;
  hof.HofRunningSum = Real6();
  std::unique_ptr<FileReader> file;
  Check(run, run.platform.files.OpenForReading(kFileName, file));
  if (const auto size = file->Size(); size && *size > kLongestHallOfFame) {
    file.reset();
    ReportManipulation(run);
  }
  bool overLong = false;
  {
    TextFileReader reader(*file, kLongestHallOfFame);
    for (HofEntry& entry : hof.HallOfFame) {
      ReadEntry(run, reader, entry);
      hof.HofRunningSum = Add(hof.HofRunningSum, EntryShare(entry));
    }
    bool atEnd = false;
    Check(run, reader.AtEnd(atEnd));
    if (!atEnd) {
      Check(run, reader.ReadReal(hof.HofStoredSum));
      Check(run, reader.SkipLine());
    }
    overLong = reader.OverLong();
  }
  file.reset();
  if (!overLong && hof.HofStoredSum == hof.HofRunningSum) return;
  ReportManipulation(run);
}

bool LockHallOfFame(Run& run, std::unique_ptr<FileLock>& lock) {
  const int result = run.platform.files.Lock(kFileName, lock);
  if (result == FileSystem::kLockGivenUp) return false;
  Check(run, result);
  return true;
}

void SaveHallOfFame(Run& run) {
  HallOfFameState& hof = run.hof;
  hof.HofStoredSum = Real6();
  FileImage image;
  for (const HofEntry& entry : hof.HallOfFame) {
    image.AppendLine(entry.HofName);
    image.AppendNumberLine(entry.HofMoves);
    image.AppendNumberLine(entry.HofProgress);
    image.AppendLine(entry.HofDate);
    hof.HofStoredSum = Add(hof.HofStoredSum, EntryShare(entry));
  }
  image.AppendLine(FormatReal6(hof.HofStoredSum));
  Check(run, run.platform.files.Replace(kFileName, image.Content()));
}

}  // namespace astrion
