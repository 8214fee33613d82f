#include "platform/window/window_keys.h"

#include "platform/cp437.h"
#include "platform/scan_codes.h"
#include "platform/window/sdl_key_codes.h"

namespace astrion::window {

namespace {

// The flags byte's lock bits.
constexpr std::uint8_t kInsertBit = 0x80;
constexpr std::uint8_t kCapsLockBit = 0x40;
constexpr std::uint8_t kNumLockBit = 0x20;
constexpr std::uint8_t kScrollLockBit = 0x10;

std::uint8_t LockBitOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_INSERT: return kInsertBit;
    case SDL_SCANCODE_CAPSLOCK: return kCapsLockBit;
    case SDL_SCANCODE_NUMLOCKCLEAR: return kNumLockBit;
    case SDL_SCANCODE_SCROLLLOCK: return kScrollLockBit;
    default: return 0;
  }
}

// Decodes one code point of UTF-8 at `at`, advancing it; U+FFFD for a broken one.
char32_t NextCodePoint(std::string_view utf8, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(utf8[at++]);
  int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0) return U'\uFFFD';
  char32_t codePoint = more == 0 ? lead : lead & (0x3Fu >> more);
  for (; more > 0; --more) {
    if (at >= utf8.size() || (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) return U'\uFFFD';
    codePoint = codePoint << 6 | (static_cast<unsigned char>(utf8[at++]) & 0x3Fu);
  }
  return codePoint;
}

}  // namespace

std::uint8_t LockBitsOf(SDL_Keymod modifiers) {
  std::uint8_t bits = 0;
  if ((modifiers & KMOD_CAPS) != 0) bits |= kCapsLockBit;
  if ((modifiers & KMOD_NUM) != 0) bits |= kNumLockBit;
  if ((modifiers & KMOD_SCROLL) != 0) bits |= kScrollLockBit;
  return bits;
}

WindowKeys::Effect WindowKeys::KeyEvent(SDL_Scancode code, bool down, bool repeat, Microseconds at, InputSink& sink) {
  Effect effect;
  if (code == SDL_SCANCODE_F11) {
    effect.toggleFullscreen = down && !repeat;
    return effect;
  }
  const std::optional<KeyboardKey> key = KeyboardKeyOf(code);
  if (!key) return effect;
  // Typed text comes as text events; only the keys the line input acts on
  // type here.
  const pc_keys::KeyPress press = pc_keys::PressOf(*key);
  const KeyAction action = !down ? KeyAction::kRelease : repeat ? KeyAction::kRepeat : KeyAction::kPress;
  // A key-up or repeat of a key whose press the game did not see acts on nothing.
  if (!pressed_.KeyEvent(action, press.port, at, sink) || !down) return effect;
  lastMake_ = press.keystroke.scanCode;
  if (press.keystroke.character != 0) sink.Key(press.keystroke);
  if (!repeat) effect.lockToggled = LockBitOf(code);
  return effect;
}

void WindowKeys::TextEvent(std::string_view utf8, InputSink& sink) {
  for (std::size_t at = 0; at < utf8.size();) {
    const auto character = Cp437FromUnicode(NextCodePoint(utf8, at));
    if (character) sink.Key(Keystroke{lastMake_, *character});
  }
}

}  // namespace astrion::window
