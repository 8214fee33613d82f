/*
 * Reads lines, words and numbers from a text file through one byte of look-ahead. Peek shows the
 * next byte, refilling the buffer when it is used up, and Take steps past it; everything else is
 * built on these two, so the end of the file and the size limit are handled in Peek alone. A
 * number leaves the byte after it unread, so SkipLine can then finish the same line.
 */
#include "halloffame/text_file_reader.h"

#include <span>

#include "halloffame/real6_arithmetic.h"

namespace astrion {

namespace {

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kEndOfFileMark = 26;
constexpr int kSpace = 32;

bool ParseInteger(std::string_view text, std::int16_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  // Arithmetic modulo 2^16 keeps exactly the low 16 bits of any length.
  std::uint16_t low = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    low = static_cast<std::uint16_t>(low * 10u + static_cast<unsigned>(text[i] - '0'));
  }
  // "65551" leaves 15, and "-1" turns 1 into 65535, which reads as -1 in 16 bits.
  if (negative) low = static_cast<std::uint16_t>(0u - low);
  value = static_cast<std::int16_t>(low);
  return true;
}

}  // namespace

int TextFileReader::Peek(int& byte) {
  if (position_ == filled_ && !physicalEnd_) {
    std::size_t got = 0;
    const int error = file_.Read(std::span<std::uint8_t>(buffer_), got);
    if (error != dos_error::kNone) return error;
    position_ = 0;
    filled_ = got < buffer_.size() ? got : buffer_.size();
    // With a limit of 600 the first chunk fills 512 bytes; of a full second one only 88 are kept
    // and the file counts as over-long.
    if (filled_ > limit_ - readSoFar_) {
      overLong_ = true;
      filled_ = static_cast<std::size_t>(limit_ - readSoFar_);
    }
    readSoFar_ += filled_;
    physicalEnd_ = filled_ == 0 || overLong_;
  }
  // The end mark is never taken, so every later call sees the end again.
  if (position_ == filled_ || buffer_[position_] == kEndOfFileMark) {
    byte = kEnd;
  } else {
    byte = buffer_[position_];
  }
  return dos_error::kNone;
}

int TextFileReader::AtEnd(bool& atEnd) {
  int byte = 0;
  const int error = Peek(byte);
  // After an error byte is still 0 and atEnd false, so a loop must test the error too.
  atEnd = byte == kEnd;
  return error;
}

int TextFileReader::ReadLine(ShortString& line) {
  line.Clear();
  for (;;) {
    int byte = 0;
    if (const int error = Peek(byte)) return error;
    // A last line without a CR is returned normally.
    if (byte == kEnd) return dos_error::kNone;
    Take();
    if (byte == kCarriageReturn) {
      if (const int error = Peek(byte)) return error;
      if (byte == kLineFeed) Take();
      return dos_error::kNone;
    }
    line.Append(static_cast<std::uint8_t>(byte));  // beyond 255 bytes: dropped
  }
}

int TextFileReader::SkipLine() {
  ShortString ignored;
  return ReadLine(ignored);
}

int TextFileReader::ReadWord(ShortString& word, std::size_t limit) {
  word.Clear();
  int byte = 0;
  for (;;) {
    if (const int error = Peek(byte)) return error;
    if (byte == kEnd || byte > kSpace) break;
    Take();
  }
  // The rest of a word longer than the limit stays unread and starts the next one.
  while (byte != kEnd && byte > kSpace && word.Length() < limit) {
    word.Append(static_cast<std::uint8_t>(byte));
    Take();
    if (const int error = Peek(byte)) return error;
  }
  return dos_error::kNone;
}

int TextFileReader::ReadInteger(std::int16_t& value) {
  ShortString word;
  if (const int error = ReadWord(word, kIntegerBytes)) return error;
  if (word.Empty()) {
    value = 0;
    return dos_error::kNone;
  }
  return ParseInteger(word.View(), value) ? dos_error::kNone : dos_error::kInvalidNumericFormat;
}

int TextFileReader::ReadReal(Real6& value) {
  ShortString word;
  if (const int error = ReadWord(word, kRealBytes)) return error;
  if (word.Empty()) {
    value = Real6();
    return dos_error::kNone;
  }
  return ParseReal6(word.View(), value) ? dos_error::kNone : dos_error::kInvalidNumericFormat;
}

}  // namespace astrion
