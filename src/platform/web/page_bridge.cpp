/*
 * Passes the host's typed calls on to the script object Module.astrionPage. Views cross as a
 * pointer and a length, and the script's integers come back as an optional or a bool. Only the
 * wait is asynchronous: it suspends the C++ code until the script's promise settles, and the
 * browser can run other work meanwhile.
 */
#include "platform/web/page_bridge.h"

#include <emscripten.h>

// The functions below are implemented by the page's script (astrion_page.js),
// which keeps its state on Module.astrionPage.

EM_ASYNC_JS(void, astrion_wait_for_event, (double ms), {
  await Module.astrionPage.waitForEvent(ms);
});

// The script receives `rgba` as a plain number, an offset into WebAssembly memory where the pixels
// lie.
EM_JS(void, astrion_show_pixels, (const std::uint8_t* rgba, int x, int y, int width, int height, int stride), {
  Module.astrionPage.showPixels(rgba, x, y, width, height, stride);
});

EM_JS(void, astrion_set_tone, (int hertz, double atMs), { Module.astrionPage.setTone(hertz, atMs); });

// A string_view need not end in a zero, so the length goes along and bounds what UTF8ToString
// reads.
EM_JS(int, astrion_stored_file_size, (const char* name, int nameLength), {
  return Module.astrionPage.storedFileSize(UTF8ToString(name, nameLength));
});

EM_JS(void, astrion_read_stored_file, (const char* name, int nameLength, std::uint8_t* into, int size), {
  Module.astrionPage.readStoredFile(UTF8ToString(name, nameLength), into, size);
});

// Whatever truthy or falsy value the script returns becomes 1 or 0, which WriteStoredFile turns
// into a bool.
EM_JS(int, astrion_write_stored_file, (const char* name, int nameLength, const std::uint8_t* content, int size), {
  return Module.astrionPage.writeStoredFile(UTF8ToString(name, nameLength), content, size) ? 1 : 0;
});

EM_JS(void, astrion_program_ended, (int exitCode, const char* line, int lineLength), {
  Module.astrionPage.programEnded(exitCode, UTF8ToString(line, lineLength));
});

namespace astrion::page {

double NowMs() { return emscripten_get_now(); }

void WaitForEvent(double ms) { astrion_wait_for_event(ms); }

void ShowPixels(const std::uint8_t* rgba, int x, int y, int width, int height, int stride) {
  astrion_show_pixels(rgba, x, y, width, height, stride);
}

void SetTone(std::uint16_t hertz, double atMs) { astrion_set_tone(hertz, atMs); }

std::optional<std::size_t> StoredFileSize(std::string_view name) {
  const int size = astrion_stored_file_size(name.data(), static_cast<int>(name.size()));
  // A negative size means there is no such file; 0 is a file that exists and is empty.
  if (size < 0) return std::nullopt;
  return static_cast<std::size_t>(size);
}

// The caller sizes `into` first, from StoredFileSize; the script is told the span's size, not
// asked for the file's.
void ReadStoredFile(std::string_view name, std::span<std::uint8_t> into) {
  astrion_read_stored_file(name.data(), static_cast<int>(name.size()), into.data(), static_cast<int>(into.size()));
}

bool WriteStoredFile(std::string_view name, std::span<const std::uint8_t> content) {
  return astrion_write_stored_file(name.data(), static_cast<int>(name.size()), content.data(),
                                   static_cast<int>(content.size())) != 0;
}

void ProgramEnded(int exitCode, std::string_view errorLine) {
  astrion_program_ended(exitCode, errorLine.data(), static_cast<int>(errorLine.size()));
}

}  // namespace astrion::page
