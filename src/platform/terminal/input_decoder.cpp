#include "platform/terminal/input_decoder.h"

#include <csignal>
#include <string_view>

#include "platform/cp437.h"

namespace astrion {

namespace {

constexpr std::uint8_t kEscape = 0x1B;

// Kitty's modifier bits (the field carries them plus one).
constexpr std::uint32_t kShiftBit = 1;
constexpr std::uint32_t kCapsLockBit = 64;
// Alt, Ctrl, Super, Hyper, Meta: a key with any of these types no text.
constexpr std::uint32_t kCommandBits = 2 | 4 | 8 | 16 | 32;
constexpr std::uint32_t kCtrlBit = 4;
constexpr std::uint32_t kAltSuperHyperMetaBits = 2 | 8 | 16 | 32;

// The signal a terminal's line discipline would raise for Ctrl and this key.
int SignalOfControlKey(std::uint32_t code) {
  switch (code) {
    case 'c':
      return SIGINT;
    case '\\':
      return SIGQUIT;
    case 'z':
      return SIGTSTP;
    default:
      return 0;
  }
}

// The numbers of a sequence's parameters: fields split by ';', each made of
// sub-fields split by ':'. Absent numbers read as 0.
struct Parameters {
  static constexpr int kFields = 4;
  static constexpr int kSubfields = 4;
  std::uint32_t value[kFields][kSubfields] = {};
  bool present[kFields][kSubfields] = {};
  bool privateMarker = false;  // '<', '=', '>' or '?': an answer, not a key

  std::uint32_t Get(int field, int subfield, std::uint32_t absent) const {
    return present[field][subfield] ? value[field][subfield] : absent;
  }
};

Parameters ParseParameters(std::string_view text) {
  Parameters out;
  int field = 0;
  int subfield = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (field < Parameters::kFields && subfield < Parameters::kSubfields) {
        std::uint32_t& value = out.value[field][subfield];
        // Saturates: no code we know of comes near, and nothing may overflow.
        value = value > 0x00FFFFFFu ? value : value * 10 + static_cast<std::uint32_t>(c - '0');
        out.present[field][subfield] = true;
      }
    } else if (c == ';') {
      ++field;
      subfield = 0;
    } else if (c == ':') {
      ++subfield;
    } else {
      out.privateMarker = true;
    }
  }
  return out;
}

// Upper case of a letter, for kitty, which reports the key's own code.
char32_t UpperCase(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  return c;
}

}  // namespace

void InputDecoder::Reset() {
  state_ = State::kGround;
  altPrefix_ = false;
  parameterCount_ = 0;
  parametersOverflowed_ = false;
  utf8Remaining_ = 0;
}

std::optional<Microseconds> InputDecoder::Deadline() const {
  if (state_ != State::kEscape) return std::nullopt;
  return escapeAt_ + kLoneEscapeWait;
}

void InputDecoder::Expire(Microseconds now, InputSink& sink) {
  eventAt_ = now;
  if (state_ == State::kEscape && now >= escapeAt_ + kLoneEscapeWait) {
    Reset();
    Emit(key_table::PressOf(key_table::Plain(scan::kEsc)), Event::kTap, sink);
  }
}

void InputDecoder::Feed(std::span<const std::uint8_t> bytes, Microseconds at, InputSink& sink) {
  for (std::uint8_t byte : bytes) FeedByte(byte, at, sink);
}

void InputDecoder::FeedByte(std::uint8_t byte, Microseconds at, InputSink& sink) {
  eventAt_ = at;
  switch (state_) {
    case State::kGround:
      Ground(byte, at, sink);
      return;

    case State::kEscape:
      if (at >= escapeAt_ + kLoneEscapeWait) {
        Expire(at, sink);
        Ground(byte, at, sink);
      } else if (byte == '[') {
        state_ = State::kControlSequence;
        altPrefix_ = false;
      } else if (byte == 'O') {
        state_ = State::kSingleShift;
        altPrefix_ = false;
      } else if (!kittyEvents_ && byte >= '1' && byte <= '7') {
        // Alt+1 .. Alt+7 stand in for F1 .. F7, which some terminals keep
        // for themselves (their help, their menus).
        Reset();
        Emit(key_table::PressOf(key_table::Plain(static_cast<std::uint8_t>(scan::kF1 + (byte - '1')))), Event::kTap, sink);
      } else if (byte == kEscape) {
        // The first was a key of its own; the second may begin a sequence.
        Emit(key_table::PressOf(key_table::Plain(scan::kEsc)), Event::kTap, sink);
        escapeAt_ = at;
      } else {
        state_ = State::kGround;
        altPrefix_ = true;
        Ground(byte, at, sink);
      }
      return;

    case State::kControlSequence:
    case State::kSingleShift:
      if (byte >= 0x20 && byte <= 0x3F) {
        if (parameterCount_ < parameters_.size()) {
          parameters_[parameterCount_++] = static_cast<char>(byte);
        } else {
          parametersOverflowed_ = true;
        }
      } else if (byte >= 0x40 && byte <= 0x7E) {
        const bool overflowed = parametersOverflowed_;
        const State state = state_;
        const auto final = static_cast<char>(byte);
        if (state == State::kControlSequence && final == '[' && parameterCount_ == 0) {
          state_ = State::kLinuxFunction;
          return;
        }
        if (!overflowed) {
          if (state == State::kControlSequence) {
            ControlSequence(final, sink);
          } else {
            SingleShift(final, sink);
          }
        }
        Reset();
      } else {
        // Not part of a sequence: drop what was gathered, and read the byte afresh.
        Reset();
        Ground(byte, at, sink);
      }
      return;

    case State::kLinuxFunction:
      Reset();
      // The Linux console's F1..F5: ESC [ [ A..E.
      if (byte >= 'A' && byte <= 'E') {
        Emit(key_table::PressOf(key_table::Plain(static_cast<ScanCode>(scan::kF1 + (byte - 'A')))), Event::kTap, sink);
      } else {
        Ground(byte, at, sink);
      }
      return;

    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        Reset();
        Ground(byte, at, sink);
        return;
      }
      utf8CodePoint_ = (utf8CodePoint_ << 6) | (byte & 0x3Fu);
      if (--utf8Remaining_ > 0) return;
      {
        const char32_t codePoint = utf8CodePoint_;
        const bool valid = codePoint >= utf8Minimum_ && codePoint <= 0x10FFFF &&
                           !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        state_ = State::kGround;
        if (valid) Character(codePoint, sink);
        altPrefix_ = false;
      }
      return;
  }
}

void InputDecoder::Ground(std::uint8_t byte, Microseconds at, InputSink& sink) {
  if (byte == kEscape) {
    state_ = State::kEscape;
    escapeAt_ = at;
    altPrefix_ = false;
    return;
  }
  if (byte < 0x80) {
    Character(byte, sink);
    altPrefix_ = false;
    return;
  }
  if (singleByte_ != nullptr) {
    const char32_t character = (*singleByte_)[byte - 0x80u];
    if (character != 0) Character(character, sink);
    altPrefix_ = false;
    return;
  }
  // The lead byte of a UTF-8 sequence; stray continuation bytes and
  // impossible leads are dropped.
  if ((byte & 0xE0) == 0xC0) {
    utf8CodePoint_ = byte & 0x1Fu;
    utf8Remaining_ = 1;
    utf8Minimum_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    utf8CodePoint_ = byte & 0x0Fu;
    utf8Remaining_ = 2;
    utf8Minimum_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    utf8CodePoint_ = byte & 0x07u;
    utf8Remaining_ = 3;
    utf8Minimum_ = 0x10000;
  } else {
    altPrefix_ = false;
    return;
  }
  state_ = State::kUtf8;
}

// A character as a terminal sends it outside any sequence: legacy reports
// presses only, so each is a tap.
void InputDecoder::Character(char32_t codePoint, InputSink& sink) {
  key_table::KeyPress press;
  switch (codePoint) {
    case U'\r':
    case U'\n':
      press = key_table::PressOf(key_table::Plain(scan::kEnter));
      break;
    case U'\t':
      press = key_table::PressOf(key_table::Plain(scan::kTab));
      break;
    case 0x7F:
    case U'\b':
      press = key_table::PressOf(key_table::Plain(scan::kBackspace));
      break;
    default: {
      const auto cp437 = Cp437FromUnicode(codePoint);
      if (!cp437) return;  // a control character, or one the code page lacks
      press = key_table::PressOf(key_table::KeyOfCharacter(codePoint, *cp437), *cp437);
      break;
    }
  }
  if (altPrefix_) press.keystroke.character = 0;
  Emit(press, Event::kTap, sink);
}

void InputDecoder::ControlSequence(char final, InputSink& sink) {
  const Parameters p = ParseParameters({parameters_.data(), parameterCount_});
  if (p.privateMarker) return;  // answers to queries, never keys
  // Focus gained or lost (mode 1004): no key, but keys may have changed unseen.
  if ((final == 'I' || final == 'O') && parameterCount_ == 0) {
    sink.FocusChanged(eventAt_);
    return;
  }
  // Kitty's event type; without it a legacy terminal's press is a tap.
  const std::uint32_t type = p.Get(1, 1, 0);
  Event event = kittyEvents_ ? Event::kPress : Event::kTap;
  if (type == 1) event = Event::kPress;
  if (type == 2) event = Event::kRepeat;
  if (type == 3) event = Event::kRelease;

  if (final == 'u') {
    KittyKey(p.Get(0, 0, 0), p.Get(1, 0, 1), event, static_cast<char32_t>(p.Get(2, 0, 0)), sink);
    return;
  }
  std::optional<KeyboardKey> key;
  if (final == '~') {
    key = key_table::KeyOfTildeNumber(p.Get(0, 0, 0));
  } else {
    key = key_table::KeyOfFinalLetter(final);
  }
  if (key) Emit(key_table::PressOf(*key), event, sink);
}

void InputDecoder::SingleShift(char final, InputSink& sink) {
  // Application keypad mode: ESC O p..y are the keypad's digits, ESC O M its Enter.
  if (final >= 'p' && final <= 'y') {
    Emit(key_table::KeypadDigit(final - 'p', true), Event::kTap, sink);
    return;
  }
  if (final == 'M') {
    Emit(key_table::PressOf(key_table::Extended(scan::kEnter)), Event::kTap, sink);
    return;
  }
  if (const auto key = key_table::KeyOfFinalLetter(final)) Emit(key_table::PressOf(*key), Event::kTap, sink);
}

void InputDecoder::KittyKey(std::uint32_t code, std::uint32_t modifiers, Event event, char32_t text,
                            InputSink& sink) {
  const std::uint32_t held = modifiers > 0 ? modifiers - 1 : 0;
  if ((held & kCtrlBit) != 0 && (held & kAltSuperHyperMetaBits) == 0) {
    if (const int signal = SignalOfControlKey(code)) {
      if (event == Event::kPress || event == Event::kTap) sink.Signal(signal);
      return;
    }
  }
  key_table::KeyPress press;
  switch (code) {
    case 27:
      press = key_table::PressOf(key_table::Plain(scan::kEsc));
      break;
    case 13:
      press = key_table::PressOf(key_table::Plain(scan::kEnter));
      break;
    case 9:
      press = key_table::PressOf(key_table::Plain(scan::kTab));
      break;
    case 127:
    case 8:
      press = key_table::PressOf(key_table::Plain(scan::kBackspace));
      break;
    default: {
      if (const auto functional = key_table::KeyOfKittyFunctionalCode(code)) {
        press = *functional;
        break;
      }
      if (code < 0x20 || code > 0x10FFFF || (code >= 0xE000 && code <= 0xF8FF)) return;
      // A key of text: kitty names it by its unshifted character. Shift and
      // Caps Lock make a letter upper case; what Shift makes of any other key
      // depends on the layout, and without the terminal's text it is unknown.
      const auto bits = modifiers > 0 ? modifiers - 1 : 0;
      const bool shift = (bits & kShiftBit) != 0;
      const bool capsLock = (bits & kCapsLockBit) != 0;
      const auto own = static_cast<char32_t>(code);
      const char32_t upper = UpperCase(own);
      char32_t typed = own;
      if (text >= 0x20) {
        typed = text;
      } else if (upper != own) {
        typed = shift != capsLock ? upper : own;
      } else if (shift) {
        typed = 0;
      }
      const std::uint8_t character = (bits & kCommandBits) != 0 ? 0 : Cp437FromUnicode(typed).value_or(0);
      press = key_table::PressOf(key_table::KeyOfCharacter(own, Cp437FromUnicode(own).value_or(0)), character);
      break;
    }
  }
  Emit(press, event, sink);
}

// A character whose key is unknown still types, with nothing at the port.
void InputDecoder::Emit(const key_table::KeyPress& press, Event event, InputSink& sink) {
  sink.Deliver(event, press, eventAt_);
}

}  // namespace astrion
