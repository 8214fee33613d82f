/*
 * Builds the tables that turn code page 437 glyphs into a terminal's character set and that set's
 * upper bytes back into characters. FromLocale finds the set's name and passes it to
 * ForCharacterSet, which fills both tables through iconv. For sets other than UTF-8, Encode later
 * answers from these tables without converting again. A glyph iconv cannot convert falls back to
 * NearestAscii.
 */
#include "platform/terminal/glyph_encoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

namespace astrion {

namespace {

// Row by row as the code page: symbols, ASCII, accented letters, line
// drawing and blocks, Greek and mathematics.
constexpr std::string_view kNearestAscii =
    " @@****.#o#mfdd*"
    "><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "asGpSsutFTOd8fen"
    "=+><||/~o..vn2# ";
// NearestAscii indexes this with a byte and no bounds check, so the table needs exactly one entry
// per byte value.
static_assert(kNearestAscii.size() == 256);

// One character converted by `converter` (from wchar_t, UTF-32 in this machine
// byte order); nothing when the set lacks it.
bool Convert(iconv_t converter, char32_t character, Utf8Bytes& out) {
  char32_t in = character;
  char* inBytes = reinterpret_cast<char*>(&in);
  std::size_t inLeft = sizeof in;
  // Larger than the four bytes `out` holds, because a set with shift states may wrap the
  // character: ISO-2022-JP needs 3 + 2 + 3 = 8 bytes for a line-drawing glyph. Such a result fits
  // here but fails the length test below, and the caller uses ASCII.
  std::array<char, 8> buffer{};
  char* outBytes = buffer.data();
  std::size_t outLeft = buffer.size();
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (::iconv(converter, &inBytes, &inLeft, &outBytes, &outLeft) == static_cast<std::size_t>(-1)) return false;
  // Shift sequences that close the character, if the set has any.
  if (::iconv(converter, nullptr, nullptr, &outBytes, &outLeft) == static_cast<std::size_t>(-1)) return false;
  const std::size_t length = buffer.size() - outLeft;
  if (length == 0 || length > out.bytes.size()) return false;
  out = {};
  std::memcpy(out.bytes.data(), buffer.data(), length);
  out.length = static_cast<std::uint8_t>(length);
  return true;
}

bool IsUtf8Name(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c != '-' && c != '_') folded.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c));
  }
  return folded == "UTF8";
}

Utf8Bytes OneByte(std::uint8_t byte) {
  Utf8Bytes out;
  out.bytes[0] = static_cast<char>(byte);
  out.length = 1;
  return out;
}

}  // namespace

char NearestAscii(std::uint8_t cp437) { return kNearestAscii[cp437]; }

GlyphEncoding GlyphEncoding::Utf8() { return GlyphEncoding{}; }

GlyphEncoding GlyphEncoding::ForCharacterSet(std::string_view name) {
  GlyphEncoding encoding;
  if (IsUtf8Name(name)) return encoding;
  encoding.utf8_ = false;
  const std::string set(name);
  // Either converter may fail to open on its own. Without `toSet` the glyphs beyond ASCII become
  // their nearest ASCII; without `fromSet` the set is not treated as single-byte.
  const iconv_t toSet = ::iconv_open(set.c_str(), "WCHAR_T");
  const iconv_t fromSet = ::iconv_open("WCHAR_T", set.c_str());
  for (std::size_t byte = 0; byte < encoding.glyphs_.size(); ++byte) {
    const char32_t glyph = kCp437Glyphs[byte];
    Utf8Bytes& out = encoding.glyphs_[byte];
    if (glyph < 0x80) {
      out = OneByte(static_cast<std::uint8_t>(glyph));
    } else if (toSet == reinterpret_cast<iconv_t>(-1) || !Convert(toSet, glyph, out)) {
      out = OneByte(static_cast<std::uint8_t>(NearestAscii(static_cast<std::uint8_t>(byte))));
    }
  }
  if (fromSet != reinterpret_cast<iconv_t>(-1)) {
    // A set of one byte per character: what each upper byte stands for.
    bool singleByte = true;
    for (std::size_t byte = 0x80; byte <= 0xFF && singleByte; ++byte) {
      char in = static_cast<char>(byte);
      char* inBytes = &in;
      std::size_t inLeft = 1;
      char32_t character = 0;
      char* outBytes = reinterpret_cast<char*>(&character);
      std::size_t outLeft = sizeof character;
      ::iconv(fromSet, nullptr, nullptr, nullptr, nullptr);
      const bool converted = ::iconv(fromSet, &inBytes, &inLeft, &outBytes, &outLeft) != static_cast<std::size_t>(-1);
      // EINVAL: the byte begins a longer character.
      if (!converted && errno == EINVAL) singleByte = false;
      // Byte-order marks aside, one character or none; C1 controls are none.
      const bool control = character >= 0x80 && character < 0xA0;
      // An invalid byte stores 0 but leaves the set single-byte. In ISO-8859-1, byte 0xE9 gives
      // U+00E9, kept at index 0x69.
      encoding.input_[byte - 0x80] = converted && outLeft == 0 && !control ? character : 0;
    }
    encoding.singleByte_ = singleByte;
    ::iconv_close(fromSet);
  }
  if (toSet != reinterpret_cast<iconv_t>(-1)) ::iconv_close(toSet);
  return encoding;
}

GlyphEncoding GlyphEncoding::FromLocale() {
  // Must run before nl_langinfo, which reads the locale set here. Null means the environment's
  // locale could not be set, and UTF-8 is assumed.
  const char* locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) return Utf8();
  return ForCharacterSet(::nl_langinfo(CODESET));
}

Utf8Bytes GlyphEncoding::Encode(char32_t character) const {
  if (utf8_) return EncodeUtf8(character);
  if (character < 0x80) return OneByte(static_cast<std::uint8_t>(character));
  // Searched before the glyph table so that characters outside CP437 still show when the set has
  // them: U+00E3 in ISO-8859-1 is found at index 0x63 and sent as 0x80 + 0x63 = 0xE3.
  if (singleByte_) {
    for (std::size_t i = 0; i < input_.size(); ++i) {
      if (input_[i] == character) return OneByte(static_cast<std::uint8_t>(0x80 + i));
    }
  }
  if (const auto cp437 = Cp437FromUnicode(character)) return glyphs_[*cp437];
  return OneByte('?');
}

}  // namespace astrion
