/*
 * Tries a hall of fame by running the given loader on a throwaway platform whose only file is the
 * bytes in question, and turns a thrown ProgramEnd into a verdict. At start that verdict decides
 * whether the stored table stays. A refused or absent one is replaced by the shipped table under
 * the same name.
 */
#include "platform/web/hall_of_fame_check.h"

#include <emscripten.h>

#include <vector>

#include "platform/host/bytes_reader.h"
#include "platform/host/idle_keyboard.h"
#include "platform/host/silent_speaker.h"
#include "platform/web/page_bridge.h"
#include "platform/web/starting_hall_of_fame.h"

// The page keeps the refused table under another name and says why.
EM_JS(void, astrion_set_aside_stored_file, (const char* name, int nameLength, int verdict), {
  Module.astrionPage.setAsideStoredFile(UTF8ToString(name, nameLength), verdict);
});

namespace astrion {

namespace {

constexpr std::string_view kHallOfFameName = "astrion.hit";

// The loader reaches only the files, the screen (for its message) and the
// end; the rest of the machine is there to make a Platform and stays still.
class OneFile final : public FileSystem {
 public:
  // Keeps a view, not a copy, so the bytes must outlive this object; within CheckHallOfFame they
  // do.
  explicit OneFile(std::span<const std::uint8_t> content) : content_(content) {}
  int OpenForReading(std::string_view name, std::unique_ptr<FileReader>& reader) override {
    if (name != kHallOfFameName) return dos_error::kFileNotFound;
    // The reader gets its own copy of the bytes, so each opening starts from the same content.
    reader = std::make_unique<BytesReader>(std::vector<std::uint8_t>(content_.begin(), content_.end()));
    return dos_error::kNone;
  }
  // A loader that tried to write would get an error, and the page's storage stays untouched by a
  // trial.
  int Replace(std::string_view, std::span<const std::uint8_t>) override { return dos_error::kAccessDenied; }

 private:
  std::span<const std::uint8_t> content_;
};

class StillClock final : public Clock {
 public:
  Microseconds Now() override { return Microseconds{0}; }
  void Pause(std::uint32_t) override {}
  // Time stands still here, so a timeout could not run out; the condition is asked once and its
  // answer returned.
  bool WaitFor(const std::function<bool()>& ready, Microseconds) override { return ready(); }
  void Wake() override {}
};

class StillCalendar final : public Calendar {
 public:
  Date Today() override { return {}; }
};

class StillRandom final : public RandomDigits {
 public:
  void SeedFromTimeOfDay() override {}
  int NextDigit() override { return 0; }
};

class NoPorts final : public SerialPorts {
 public:
  int Count() override { return 0; }
  ByteTransport* Port(int) override { return nullptr; }
};

}  // namespace

int CheckHallOfFame(std::span<const std::uint8_t> content, const HallOfFameLoader& load) {
  VideoMemory screen;
  IdleKeyboard keyboard;
  SilentSpeaker speaker;
  StillClock clock;
  StillCalendar calendar;
  StillRandom random;
  OneFile files(content);
  NoPorts serial;
  EndChain end;
  Platform platform = PlatformOf(screen, keyboard, speaker, clock, calendar, random, files, serial, end);
  try {
    load(platform);
    return 0;
  } catch (const ProgramEnd& result) {
    // Tampering comes first because it has its own verdict, whatever the exit code.
    if (result.fileTampered) return kHallOfFameTampered;
    // An end with exit code 0 is still a refusal, and returning 0 would report that the table
    // loaded.
    return result.exitCode != 0 ? result.exitCode : kHallOfFameTampered;
  }
}

void ProvideLoadableHallOfFame(WebFileSystem& files, const HallOfFameLoader& load) {
  const auto size = page::StoredFileSize(kHallOfFameName);
  // An empty stored file has a size of 0 but is present, so it is put to the loader like any
  // other.
  if (size) {
    std::vector<std::uint8_t> content(*size);
    page::ReadStoredFile(kHallOfFameName, content);
    const int verdict = CheckHallOfFame(content, load);
    if (verdict == 0) return;
    // This has to come before Replace below, which overwrites the file of that name.
    astrion_set_aside_stored_file(kHallOfFameName.data(), static_cast<int>(kHallOfFameName.size()), verdict);
  }
  files.Replace(kHallOfFameName, kStartingHallOfFame);
}

}  // namespace astrion

extern "C" {

// The shipped table, for the page's reset.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* astrion_shipped_hall_of_fame() { return astrion::kStartingHallOfFame.data(); }
// The pointer above carries no length, so the page needs both calls to read the table.
EMSCRIPTEN_KEEPALIVE int astrion_shipped_hall_of_fame_size() {
  return static_cast<int>(astrion::kStartingHallOfFame.size());
}

}  // extern "C"
