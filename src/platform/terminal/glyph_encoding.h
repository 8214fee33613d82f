// The bytes that show each CP437 glyph in the locale's character set, and
// the characters that the bytes a terminal sends stand for in it. In UTF-8
// every glyph has its bytes; elsewhere the glyphs the set lacks (line
// drawing, the symbols below 32) are shown as their nearest ASCII.
#pragma once

#include <array>
#include <string_view>

#include "platform/terminal/glyph_utf8.h"

namespace astrion {

class GlyphEncoding {
 public:
  // For each byte 0x80..0xFF of a single-byte set, the character it stands
  // for; 0 where it stands for none.
  using SingleByteCharacters = std::array<char32_t, 128>;

  static GlyphEncoding Utf8();
  // By the name nl_langinfo(CODESET) gives ("UTF-8", "ISO-8859-1", ...);
  // an unknown set is taken as ASCII.
  static GlyphEncoding ForCharacterSet(std::string_view name);
  // The character set of the environment's LC_CTYPE (which it sets). The
  // C locale, which says nothing of the terminal, counts as UTF-8.
  static GlyphEncoding FromLocale();

  const Utf8Bytes& Glyph(std::uint8_t cp437) const { return glyphs_[cp437]; }
  // Any character, for texts of the front end's own.
  Utf8Bytes Encode(char32_t character) const;
  // Null in UTF-8 and in sets of more than one byte per character.
  const SingleByteCharacters* SingleByte() const { return singleByte_ ? &input_ : nullptr; }

 private:
  bool utf8_ = true;
  std::array<Utf8Bytes, 256> glyphs_ = kCp437GlyphsUtf8;
  bool singleByte_ = false;
  SingleByteCharacters input_{};
};

// The ASCII character nearest to each CP437 glyph.
char NearestAscii(std::uint8_t cp437);

}  // namespace astrion
