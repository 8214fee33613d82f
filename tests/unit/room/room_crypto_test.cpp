// Known answers: the RFC's and the GCM paper's vectors, and the room's own
// derivations, computed independently from the written protocol.
#include "platform/host/room_crypto.h"

#include <gtest/gtest.h>

#include "room_test_bytes.h"

namespace astrion {
namespace {

TEST(Hkdf, Rfc5869FirstCase) {
  const std::vector<std::uint8_t> ikm(22, 0x0b);
  const auto salt = FromHex("000102030405060708090a0b0c");
  const auto info = FromHex("f0f1f2f3f4f5f6f7f8f9");
  const RoomKey prk = HkdfExtract(salt, ikm);
  EXPECT_EQ(ToHex(prk), "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5");
  // 42 bytes take two blocks of the 32-byte hash: the first whole and 10 bytes of the second.
  EXPECT_EQ(ToHex(HkdfExpand(prk, info, 42)),
            "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
}

TEST(AesGcm, ZeroKeyVectorsAndTampering) {
  const RoomKey key{};
  const GcmNonce nonce{};
  // With no text to seal, the result is the 16-byte tag alone; below, 16 bytes of text give 32,
  // with the tag last.
  EXPECT_EQ(ToHex(SealGcm(key, nonce, {}, {})), "530f8afbc74536b9a963b4f1c4cb738b");
  const std::vector<std::uint8_t> block(16, 0);
  const auto sealed = SealGcm(key, nonce, {}, block);
  EXPECT_EQ(ToHex(sealed), "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");

  std::vector<std::uint8_t> opened;
  ASSERT_TRUE(OpenGcm(key, nonce, {}, sealed, opened));
  EXPECT_EQ(opened, block);
  // Any flipped bit, in the text or the tag, and other associated data fail.
  for (std::size_t bit = 0; bit < sealed.size() * 8; bit += 7) {
    auto damaged = sealed;
    damaged[bit / 8] = static_cast<std::uint8_t>(damaged[bit / 8] ^ (1u << (bit % 8)));
    EXPECT_FALSE(OpenGcm(key, nonce, {}, damaged, opened)) << bit;
    // In the first round opened still holds the block from the successful call, so this shows that
    // a failed one clears it and leaves no old text behind.
    EXPECT_TRUE(opened.empty());
  }
  const std::vector<std::uint8_t> aad{1};
  EXPECT_FALSE(OpenGcm(key, nonce, aad, sealed, opened));
  // 15 bytes are one short of a tag, so there is nothing complete to check and the call has to
  // fail.
  EXPECT_FALSE(OpenGcm(key, nonce, {}, std::span(sealed).first(15), opened));
}

TEST(RoomSecrets, TopicAndKeysOfAFixedCode) {
  const RoomSecrets secrets("acid-bloom-fox-lemon-polar-tiger-wasp-zebra");
  EXPECT_EQ(secrets.topic, "astrion/d4ed2af2c07e517a86fdbf1b0c8cc1c1");
  EXPECT_EQ(ToHex(secrets.HelloKey(kSessionA)), "8ad72c8d9b8af6405f035b70d1a415370e334b08acbf536197d3db6bee45b30b");
  EXPECT_EQ(ToHex(secrets.DataKey(kSessionA, kSessionB)),
            "9d56fd71efbf536774386782b5e7eed17774736c272db6a613aab93cf19055ac");
  EXPECT_NE(secrets.DataKey(kSessionA, kSessionB), secrets.DataKey(kSessionB, kSessionA))
      << "one key per direction";
  // The two codes differ in the last word alone, and that is enough to change the topic.
  EXPECT_NE(RoomSecrets("acid-bloom-fox-lemon-polar-tiger-wasp-acid").topic, secrets.topic);
}

}  // namespace
}  // namespace astrion
