// Turns the bytes a terminal sends into what the PC keyboard would have
// delivered: key events for the keyboard port (by make code, with or without
// the 0xE0 prefix) and keystrokes for the BIOS buffer.
//
// Two dialects. Legacy terminals (xterm, tmux) report presses only: each
// press becomes a tap, a press and its release at once, and a lone
// ESC is told from the start of a sequence by a pause; Alt+1 .. Alt+7 stand
// in for F1 .. F7, as Enter and Tab stand in for Ctrl and Alt. Terminals speaking the
// kitty keyboard protocol with event types report presses, repeats and
// releases, and modifier keys alone; each event becomes what the PC sends for
// it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/clock.h"
#include "platform/host/input_sink.h"
#include "platform/keyboard.h"
#include "platform/terminal/key_table.h"

namespace astrion {

class InputDecoder {
 public:
  // Longer than any gap inside one escape sequence, shorter than a person
  // takes between two keys.
  static constexpr Microseconds kLoneEscapeWait{25'000};

  // Kitty's event types are in force: a sequence without one is a press.
  void SetKittyEvents(bool on) { kittyEvents_ = on; }
  // Bytes 0x80..0xFF outside sequences are characters of this single-byte
  // set (null: UTF-8). The table must outlive the decoder's use of it.
  void SetSingleByteCharacters(const std::array<char32_t, 128>* table) { singleByte_ = table; }

  // Bytes that arrived at `at` (monotonic time).
  void Feed(std::span<const std::uint8_t> bytes, Microseconds at, InputSink& sink);
  // Settles an ESC that waited long enough to be a key of its own.
  void Expire(Microseconds now, InputSink& sink);
  // When Expire will have something to settle, if anything waits.
  std::optional<Microseconds> Deadline() const;

 private:
  enum class State { kGround, kEscape, kControlSequence, kSingleShift, kLinuxFunction, kUtf8 };
  using Event = KeyAction;
  static constexpr std::size_t kMaxParameters = 32;

  void FeedByte(std::uint8_t byte, Microseconds at, InputSink& sink);
  void Ground(std::uint8_t byte, Microseconds at, InputSink& sink);
  void Character(char32_t codePoint, InputSink& sink);
  void ControlSequence(char final, InputSink& sink);
  void SingleShift(char final, InputSink& sink);
  void KittyKey(std::uint32_t code, std::uint32_t modifiers, Event event, char32_t text, InputSink& sink);
  void Emit(const key_table::KeyPress& press, Event event, InputSink& sink);
  void Reset();

  bool kittyEvents_ = false;
  const std::array<char32_t, 128>* singleByte_ = nullptr;
  Microseconds eventAt_{0};  // when the bytes being decoded arrived
  State state_ = State::kGround;
  Microseconds escapeAt_{0};
  // ESC before a key: Alt held in a legacy terminal. The key counts, its
  // character does not.
  bool altPrefix_ = false;
  std::array<char, kMaxParameters> parameters_{};
  std::size_t parameterCount_ = 0;
  bool parametersOverflowed_ = false;
  char32_t utf8CodePoint_ = 0;
  int utf8Remaining_ = 0;
  char32_t utf8Minimum_ = 0;
};

}  // namespace astrion
