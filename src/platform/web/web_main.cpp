// The program in a web page: builds the page's platform around the canvas,
// its key events, WebAudio and its storage, and runs the game on it until
// it ends. The page's script calls the exported functions below with the
// session it was given.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <string>

#include "flow/program.h"
#include "halloffame/hall_of_fame.h"
#include "run/run.h"
#include "platform/end_chain.h"
#include "platform/host/host.h"
#include "platform/host/host_calendar.h"
#include "platform/host/host_random.h"
#include "platform/platform.h"
#include "platform/vga/vga_font.h"
#include "platform/video_memory.h"
#include "platform/web/page_bridge.h"
#include "platform/web/hall_of_fame_check.h"
#include "platform/web/web_file_system.h"
#include "platform/web/web_serial_ports.h"
#include "platform/web/web_session.h"
#include "platform/web/web_speaker.h"

EM_JS(void, astrion_attach_session, (astrion::WebSession* session), {
  Module.astrionPage.attach(session);
});

namespace {

// The game's loader, as it runs at start on a fresh run's empty table.
void LoadHallOfFameAtStart(astrion::Platform& platform) {
  astrion::Run run(platform);
  astrion::LoadHallOfFame(run);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void astrion_key(astrion::WebSession* session, const char* code, int event, int text) {
  session->Key(code, static_cast<astrion::WebSession::KeyEvent>(event), static_cast<char32_t>(text));
}

EMSCRIPTEN_KEEPALIVE void astrion_forget_held_keys(astrion::WebSession* session) { session->ForgetHeldKeys(); }

// For checking the canvas against video memory: a cell's byte and attribute
// (attribute << 8 | byte), the cursor (row << 8 | column), a glyph's row.
EMSCRIPTEN_KEEPALIVE int astrion_screen_cell(astrion::WebSession* session, int column, int row) {
  const astrion::Cell cell = session->Screen().At(column, row);
  return cell.attribute << 8 | cell.character;
}

EMSCRIPTEN_KEEPALIVE int astrion_screen_cursor(astrion::WebSession* session) {
  return session->Screen().CursorRow() << 8 | session->Screen().CursorColumn();
}

// For the page's upload: what the game's loader makes of `size` bytes.
EMSCRIPTEN_KEEPALIVE int astrion_check_hall_of_fame(const std::uint8_t* content, int size) {
  return astrion::CheckHallOfFame({content, static_cast<std::size_t>(size < 0 ? 0 : size)}, LoadHallOfFameAtStart);
}

EMSCRIPTEN_KEEPALIVE int astrion_glyph_row(int character, int row) {
  return astrion::vga::CellRow(static_cast<std::uint8_t>(character), row);
}

}  // extern "C"

namespace astrion {
namespace {

ProgramEnd Play() {
  VideoMemory screen;
  EndChain end;
  WebSession session(screen);
  Host host(session);
  WebSpeaker speaker;
  HostCalendar calendar;
  HostRandom random;
  WebFileSystem files;
  WebSerialPorts serial;
  ProvideLoadableHallOfFame(files, LoadHallOfFameAtStart);
  astrion_attach_session(&session);

  Platform platform = PlatformOf(screen, host, speaker, calendar, random, files, serial, end);
  const ProgramEnd result = RunProgramToItsEnd(platform, [] {}).end;
  speaker.StopTone();
  // The last screen stays on the page.
  session.Present();
  astrion_attach_session(nullptr);
  return result;
}

}  // namespace
}  // namespace astrion

int main() {
  const astrion::ProgramEnd result = astrion::Play();
  astrion::page::ProgramEnded(result.exitCode, result.errorLine);
  return result.exitCode;
}
