/*
 * Separates the terminal's answers from typed input, one byte at a time, so an answer may be split
 * over several reads. From ESC on, bytes gather in sequence_; at its end a sequence either sets a
 * result or goes whole to input_, which keeps the typed order. After the attributes answer ESC
 * opens no sequence and all bytes are input. The caller feeds until Finished() or its own time
 * limit, then collects the results and TakeInput().
 */
#include "platform/terminal/terminal_probe.h"

namespace astrion {

namespace {
// Longer than any answer; a longer sequence is input, not an answer.
constexpr std::size_t kMaxAnswer = 64;

bool HexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// rgb:h/h/h with one to four hex digits each.
bool RgbColour(std::string_view colour) {
  if (colour.substr(0, 4) != "rgb:") return false;
  colour.remove_prefix(4);
  for (int part = 0; part < 3; ++part) {
    std::size_t digits = 0;
    while (digits < colour.size() && HexDigit(colour[digits])) ++digits;
    // All digits in a row are counted, so a fifth one is refused here.
    if (digits < 1 || digits > 4) return false;
    colour.remove_prefix(digits);
    if (part < 2) {
      if (colour.empty() || colour[0] != '/') return false;
      colour.remove_prefix(1);
    }
  }
  // Nothing may follow the third part, because the text is later sent back to the terminal as it
  // is.
  return colour.empty();
}
}  // namespace

bool TerminalProbe::PaletteAnswered() const {
  for (const std::string& entry : palette_) {
    if (entry.empty()) return false;
  }
  return true;
}

bool TerminalProbe::TakePaletteAnswer(std::string_view sequence) {
  if (sequence.substr(0, 4) != "\x1b]4;") return false;
  sequence.remove_prefix(4);
  std::size_t index = 0;
  std::size_t digits = 0;
  // Two digits at most keep the index below 100: "15" gives 1 * 10 + 5, while a third digit fails
  // the test for ';' below.
  while (digits < sequence.size() && digits < 2 && sequence[digits] >= '0' && sequence[digits] <= '9') {
    index = index * 10 + static_cast<std::size_t>(sequence[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits >= sequence.size() || sequence[digits] != ';' || index >= kPaletteEntries) return false;
  const std::string_view colour = sequence.substr(digits + 1);
  if (!RgbColour(colour)) return false;
  palette_[index] = std::string(colour);
  return true;
}

void TerminalProbe::Feed(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) FeedByte(byte);
}

void TerminalProbe::FeedByte(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  switch (state_) {
    case State::kGround:
      if (byte == 0x1B && !attributesSeen_) {
        sequence_.assign(1, c);
        state_ = State::kEscape;
      } else {
        input_.push_back(c);
      }
      return;
    case State::kEscape:
      sequence_.push_back(c);
      if (byte == '[') {
        state_ = State::kControlSequence;
      } else if (byte == 'P') {
        state_ = State::kDeviceString;
      } else if (byte == ']') {
        state_ = State::kOperatingSystem;
      } else {
        // ESC before another character, as Alt with a key sends it, is input, both bytes together.
        input_ += sequence_;
        state_ = State::kGround;
      }
      return;
    case State::kControlSequence:
      sequence_.push_back(c);
      if (byte >= 0x40 && byte <= 0x7E) {
        // The '?' tells answers from keys: a key reported as ESC [ 97 u has none and stays input.
        const bool answer = sequence_.size() > 3 && sequence_[2] == '?';
        if (answer && byte == 'u' && !kittySeen_ && !attributesSeen_) {
          kittySeen_ = true;
        } else if (answer && byte == 'y' && sequence_.rfind("\x1b[?2026;", 0) == 0 && !attributesSeen_) {
          // Set, reset or always set; 0 is unknown, 4 is always reset.
          const char state = sequence_.size() > 8 ? sequence_[8] : '0';
          // The prefix is 8 characters long, so the state is at index 8: ESC [ ? 2026 ; 2 $ y
          // gives '2', which counts as supported.
          synchronizedSeen_ = state >= '1' && state <= '3';
        } else if (answer && byte == 'c') {
          attributesSeen_ = true;
        } else {
          input_ += sequence_;
        }
        state_ = State::kGround;
      } else if (byte < 0x20 || byte > 0x3F || sequence_.size() > kMaxAnswer) {
        // A byte that cannot stand inside a control sequence, or one too many, ends the gathering;
        // nothing gathered is lost.
        input_ += sequence_;
        state_ = State::kGround;
      }
      return;
    case State::kDeviceString:
    case State::kDeviceStringEscape:
      sequence_.push_back(c);
      if (state_ == State::kDeviceStringEscape && byte == '\\') {
        // ESC P > | text ESC \ : the terminal's name and version.
        if (sequence_.rfind("\x1bP>|", 0) == 0 && !attributesSeen_) {
          version_ = sequence_.substr(4, sequence_.size() - 6);
        } else {
          input_ += sequence_;
        }
        state_ = State::kGround;
      } else if (sequence_.size() > kMaxAnswer) {
        input_ += sequence_;
        state_ = State::kGround;
      } else {
        // ESC may begin the terminator; if no backslash follows, the string goes on.
        state_ = byte == 0x1B ? State::kDeviceStringEscape : State::kDeviceString;
      }
      return;
    case State::kOperatingSystem:
    case State::kOperatingSystemEscape:
      sequence_.push_back(c);
      // Ended by ST (ESC \) or, as some terminals answer, by BEL.
      if ((state_ == State::kOperatingSystemEscape && byte == '\\') || byte == 0x07) {
        const std::size_t terminator = byte == 0x07 ? 1 : 2;
        const std::string_view body(sequence_.data(), sequence_.size() - terminator);
        // The body is passed without its terminator, as the colour must end where the text does.
        if (attributesSeen_ || !TakePaletteAnswer(body)) input_ += sequence_;
        state_ = State::kGround;
      } else if (sequence_.size() > kMaxAnswer) {
        // The limit cuts off no palette answer: the longest has 7 characters up to the colour, 18
        // of colour and 2 of terminator, 27 in all.
        input_ += sequence_;
        state_ = State::kGround;
      } else {
        state_ = byte == 0x1B ? State::kOperatingSystemEscape : State::kOperatingSystem;
      }
      return;
  }
}

std::string TerminalProbe::TakeInput() {
  std::string out = std::move(input_);
  // A moved-from string has no specified content, so it is emptied explicitly.
  input_.clear();
  if (state_ != State::kGround) {
    // A sequence still open, such as a lone ESC key, came after everything in input_ and so goes
    // last.
    out += sequence_;
    sequence_.clear();
    state_ = State::kGround;
  }
  return out;
}

}  // namespace astrion
