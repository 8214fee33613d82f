// Reads a DOS text file the way the hall of fame needs it: lines end at a CR
// (an LF right after it belongs to the line end), a byte 26 ends the file, and
// numbers are read as words separated by bytes of 32 or less. The file comes
// in through a fixed buffer, so a file of any size needs no more memory, and
// only up to a limit, so that no size of file keeps it reading for long.
//
// Every operation returns 0 or the DOS error number of its failure.
#pragma once

#include <array>
#include <cstdint>

#include "platform/file_system.h"
#include "platform/short_string.h"
#include "run/real6.h"

namespace astrion {

class TextFileReader {
 public:
  static constexpr std::size_t kChunk = 512;
  static constexpr std::size_t kIntegerBytes = 32;
  static constexpr std::size_t kRealBytes = 64;

  // Reads no more than `limit` bytes of the file: what lies beyond reads as
  // its end, and OverLong() tells that there was more.
  explicit TextFileReader(FileReader& file, std::uint64_t limit = UINT64_MAX) : file_(file), limit_(limit) {}

  bool OverLong() const { return overLong_; }

  // At the physical end or before a byte 26.
  int AtEnd(bool& atEnd);
  // The rest of the current line, at most 255 bytes of it kept; then on to the
  // next line.
  int ReadLine(ShortString& line);
  int SkipLine();
  // An optionally signed decimal integer; the low 16 bits are kept. The end of
  // the file before the number reads as 0.
  int ReadInteger(std::int16_t& value);
  // A decimal real, rounded to Real6. The end of the file before it reads as 0.
  int ReadReal(Real6& value);

 private:
  static constexpr int kEnd = -1;

  // The next byte, or kEnd at the physical end and before a byte 26.
  int Peek(int& byte);
  void Take() { ++position_; }
  // Skips bytes of 32 or less and gathers the following word, at most
  // `limit` bytes of it; an empty word means the file ended first.
  int ReadWord(ShortString& word, std::size_t limit);

  FileReader& file_;
  std::array<std::uint8_t, kChunk> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool physicalEnd_ = false;
  const std::uint64_t limit_;
  std::uint64_t readSoFar_ = 0;
  bool overLong_ = false;
};

}  // namespace astrion
