/*
 * Checks the text form of a room secret: RoomCodeText writes it as eight lowercase words joined by
 * hyphens, and ParseRoomCode turns typed text back into the secret or gives no value. The parser
 * does not rely on separators, so the word list itself has to show where one word ends.
 */
#include "platform/host/room_code.h"

#include <gtest/gtest.h>

#include <set>

namespace astrion {
namespace {

TEST(RoomWords, AreDistinctLowercaseAndNoneBeginsAnother) {
  std::set<std::string_view> seen;
  for (const std::string_view word : kRoomWords) {
    EXPECT_TRUE(seen.insert(word).second) << word;
    EXPECT_FALSE(word.empty());
    for (const char c : word) EXPECT_TRUE(c >= 'a' && c <= 'z') << word;
    // If one word began another, a code typed without separators could be split in two ways.
    for (const std::string_view other : kRoomWords) {
      if (other != word) {
        EXPECT_FALSE(other.starts_with(word)) << word << " begins " << other;
      }
    }
  }
}

TEST(RoomCode, EveryByteOfTheSecretSurvivesTheText) {
  RoomSecret secret{};
  for (std::size_t round = 0; round < 32; ++round) {
    // The first byte goes up by 8 each round, from 0 to 248, so eight bytes in a row cover 0 to
    // 255 over the 32 rounds.
    for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<std::uint8_t>(round * 8 + i);
    const auto back = ParseRoomCode(RoomCodeText(secret));
    ASSERT_TRUE(back.has_value()) << RoomCodeText(secret);
    EXPECT_EQ(*back, secret);
  }
}

TEST(RoomCode, CaseAndSeparatorsDoNotMatter) {
  const std::string canonical = "acid-bloom-fox-lemon-polar-tiger-wasp-zebra";
  const auto expected = ParseRoomCode(canonical);
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(RoomCodeText(*expected), canonical);
  // Separators are dropped even inside a word, so pol-ar still reads as polar.
  for (const char* typed : {"ACID BLOOM FOX LEMON POLAR TIGER WASP ZEBRA", "acidbloomfoxlemonpolartigerwaspzebra",
                            " Acid.Bloom_Fox/lemon, polar-tiger  wasp!zebra\n", "acid-bloom-fox-lemon-pol-ar-tiger-wasp-zebra"}) {
    const auto parsed = ParseRoomCode(typed);
    ASSERT_TRUE(parsed.has_value()) << typed;
    EXPECT_EQ(*parsed, *expected) << typed;
  }
}

TEST(RoomCode, MalformedCodesAreRefused) {
  // The ö in the last code is not read as o, so that word is not found.
  for (const char* typed : {"", "acid", "acid-bloom-fox-lemon-polar-tiger-wasp",                // too few
                            "acid-bloom-fox-lemon-polar-tiger-wasp-zebra-acid",                     // too many
                            "acid-bloom-fox-lemon-polar-tiger-wasp-zebras",                         // left over
                            "acid-bloom-fox-lemon-polar-tiger-wasp-zebu",                           // unknown word
                            "12345678", "acid-bloom-fox-lemon-pölar-tiger-wasp-zebra"}) {
    EXPECT_FALSE(ParseRoomCode(typed).has_value()) << typed;
  }
}

TEST(RoomCode, FreshSecretsDiffer) {
  std::set<RoomSecret> seen;
  for (int i = 0; i < 64; ++i) seen.insert(FreshRoomSecret());
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace astrion
