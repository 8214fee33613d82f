/*
 * Drives TextFileReader from a file in memory to fix how it splits a stream into lines, integers
 * and Real6 numbers. The line and integer tests run each case with every size in kChunks, so a
 * result must not depend on where a refill falls. The read calls return 0 or an error code and
 * hand the value back through a reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "halloffame/real6_arithmetic.h"
#include "halloffame/text_file_reader.h"

namespace astrion {
namespace {

// Hands out the content at most `chunk` bytes per read, so that line ends and
// numbers fall across the reader's buffer refills; fails with `failAt`.
class MemoryReader final : public FileReader {
 public:
  MemoryReader(std::string content, std::size_t chunk) : content_(std::move(content)), chunk_(chunk) {}
  int Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
    // The count starts at 0, so the default -1 never matches. It moves on even when a read fails,
    // so only that one read fails.
    if (reads_++ == failAtRead) return dos_error::kReadError;
    // Once the content is used up, got becomes 0 without an error, which marks the end of the
    // file.
    got = std::min({buffer.size(), chunk_, content_.size() - position_});
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(position_), got, buffer.begin());
    position_ += got;
    return dos_error::kNone;
  }
  int failAtRead = -1;

 private:
  std::string content_;
  std::size_t chunk_;
  std::size_t position_ = 0;
  int reads_ = 0;
};

constexpr std::size_t kChunks[] = {1, 7, 4096};

TEST(TextFileReader, LinesEndAtCarriageReturnAndTakeOneLineFeedWithThem) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;  // read until the end
  };
  // The byte 0x1A ends the file early; its literal is split because the c and d after it would be
  // read as hex digits of the escape. A line keeps 255 characters, and the rest up to its carriage
  // return is dropped. After kChunk - 1 letters the carriage return is byte kChunk and its line
  // feed the first byte beyond.
  const Case cases[] = {
      {"abc\r\ndef", {"abc", "def"}},
      {"abc\rdef\r\n", {"abc", "def"}},
      {"abc\ndef\r\n", {"abc\ndef"}},
      {"abc\r\n\nx", {"abc", "\nx"}},
      {"\r\n\r\nz", {"", "", "z"}},
      {"ab\x1a" "cd\r\nef", {"ab"}},
      {std::string(300, 'a') + "\r\nnext", {std::string(255, 'a'), "next"}},
      {std::string(TextFileReader::kChunk - 1, 'b') + "\r\nafter", {std::string(255, 'b'), "after"}},
  };
  for (const std::size_t chunk : kChunks) {
    for (const Case& c : cases) {
      MemoryReader file(c.content, chunk);
      TextFileReader reader(file);
      std::vector<std::string> lines;
      bool atEnd = false;
      while (reader.AtEnd(atEnd) == 0 && !atEnd) {
        ShortString line;
        ASSERT_EQ(reader.ReadLine(line), 0);
        lines.emplace_back(line.View());
      }
      EXPECT_EQ(lines, c.lines) << "chunk " << chunk << ": " << c.content.substr(0, 20);
    }
  }
}

TEST(TextFileReader, IntegersAreWordsOfAtMost32BytesKeepingTheLow16Bits) {
  struct Case {
    std::string content;
    int error;
    std::int16_t value;
    std::int16_t next;  // a second read after the first
  };
  // Overflow wraps modulo 65536: 70000 - 65536 = 4464, and -32769 + 65536 = 32767. At the end of
  // the file a read gives 0 without an error.
  const Case cases[] = {
      {"42\r\n7", 0, 42, 7},
      {" \t-7 9", 0, -7, 9},
      {"+5", 0, 5, 0},
      {"70000", 0, 4464, 0},
      {"-32769", 0, 32767, 0},
      {"\r\n\r\n  12\r\n", 0, 12, 0},
      {"", 0, 0, 0},
      {" \r\n ", 0, 0, 0},
      {" \x1a" "12", 0, 0, 0},
      // The first 32 ones make the number; the last 8 are the next word.
      {std::string(32, '1') + "11111111", 0, 29127, -30009},
      {std::string(32, '0') + "042", 0, 0, 42},
      {"12a", 106, 0, 0},
      {"1-2", 106, 0, 0},
      {"-", 106, 0, 0},
      {"a", 106, 0, 0},
  };
  for (const std::size_t chunk : kChunks) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.content + " in chunks of " + std::to_string(chunk));
      MemoryReader file(c.content, chunk);
      TextFileReader reader(file);
      // No case expects 99 first, so a result of 0 proves that the reader stored it.
      std::int16_t value = 99;
      ASSERT_EQ(reader.ReadInteger(value), c.error);
      if (c.error != 0) continue;
      EXPECT_EQ(value, c.value);
      ASSERT_EQ(reader.ReadInteger(value), 0);
      EXPECT_EQ(value, c.next);
    }
  }
}

TEST(TextFileReader, RealsAreWordsOfAtMost64Bytes) {
  Real6 fifteen;
  ASSERT_TRUE(ParseReal6("15", fifteen));
  struct Case {
    std::string content;
    int error;
    Real6 value;
  };
  // 1E99 is well formed but too large for a Real6, and gives the same error 106 as bad text.
  const Case cases[] = {
      {" 1.50000000000000E+0001\r\n", 0, fifteen},
      {"\r\n\t15", 0, fifteen},
      {"", 0, Real6()},
      // The 65th byte, the 1, is not part of the number.
      {"0." + std::string(62, '0') + "1", 0, Real6()},
      {"1.5x", 106, Real6()},
      {"1E99", 106, Real6()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    MemoryReader file(c.content, 7);
    TextFileReader reader(file);
    Real6 value = fifteen;
    ASSERT_EQ(reader.ReadReal(value), c.error);
    if (c.error == 0) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(TextFileReader, AReadErrorIsReportedAsError100) {
  MemoryReader file("name\r\n12\r\n", 4);
  // The first read delivers "name" without its carriage return, so ReadLine has to read again, and
  // that second read fails.
  file.failAtRead = 1;
  TextFileReader reader(file);
  ShortString line;
  EXPECT_EQ(reader.ReadLine(line), dos_error::kReadError);
}

}  // namespace
}  // namespace astrion
