/*
 * Derives a room's topic and keys from its code, and seals and opens frames, through OpenSSL.
 * RoomSecrets condenses the code into prk_ once, with the extract step; the topic and each hello
 * or data key are then expanded from prk_. Both players must use the same salt, labels and order
 * of ids, or their keys differ. SealGcm and OpenGcm keep no state, so the caller must seal with a
 * nonce not yet used under that key.
 */
#include "platform/host/room_crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>
#include <stdexcept>

namespace astrion {

namespace {

constexpr std::string_view kSalt = "astrion-room-1";

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct KdfFree {
  void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};
struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One HKDF step through OpenSSL; `mode` is extract-only or expand-only.
void Hkdf(int mode, std::span<const std::uint8_t> key, std::span<const std::uint8_t> saltOrInfo,
          std::span<std::uint8_t> out) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  if (kdf == nullptr) throw std::runtime_error("HKDF is not available");
  // The context holds its own reference to the algorithm, so `kdf` can be freed at once, before
  // the check below can throw.
  std::unique_ptr<EVP_KDF_CTX, KdfFree> ctx(EVP_KDF_CTX_new(kdf));
  EVP_KDF_free(kdf);
  if (!ctx) throw std::runtime_error("HKDF is not available");
  // The parameters hold pointers to `digest` and `modeValue`, not copies, so both must live until
  // EVP_KDF_derive returns.
  char digest[] = "SHA256";
  int modeValue = mode;
  // OSSL_PARAM wants non-const pointers; OpenSSL only reads them.
  auto* keyData = const_cast<std::uint8_t*>(key.data());
  auto* extraData = const_cast<std::uint8_t*>(saltOrInfo.data());
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &modeValue),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, keyData, key.size()),
      OSSL_PARAM_construct_octet_string(
          mode == EVP_KDF_HKDF_MODE_EXTRACT_ONLY ? OSSL_KDF_PARAM_SALT : OSSL_KDF_PARAM_INFO,
          extraData, saltOrInfo.size()),
      OSSL_PARAM_construct_end(),
  };
  // The size of `out` is the length asked for: extract accepts only the 32 bytes of a SHA-256
  // digest, expand at most 255 times that.
  if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) {
    throw std::runtime_error("HKDF failed");
  }
}

// Joins label and ids without separators. No two uses collide, because ids are 16 bytes and the
// labels differ: "hello" with one id gives 21 bytes, "data" with two gives 36.
std::vector<std::uint8_t> Info(std::string_view label, std::span<const std::uint8_t> a,
                               std::span<const std::uint8_t> b = {}) {
  std::vector<std::uint8_t> info(label.begin(), label.end());
  info.insert(info.end(), a.begin(), a.end());
  info.insert(info.end(), b.begin(), b.end());
  return info;
}

RoomKey ToKey(const std::vector<std::uint8_t>& bytes) {
  RoomKey key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

}  // namespace

RoomKey HkdfExtract(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm) {
  RoomKey prk{};
  Hkdf(EVP_KDF_HKDF_MODE_EXTRACT_ONLY, ikm, salt, prk);
  return prk;
}

std::vector<std::uint8_t> HkdfExpand(const RoomKey& prk, std::span<const std::uint8_t> info,
                                     std::size_t length) {
  std::vector<std::uint8_t> out(length);
  Hkdf(EVP_KDF_HKDF_MODE_EXPAND_ONLY, prk, info, out);
  return out;
}

RoomSecrets::RoomSecrets(std::string_view canonicalCode)
    : prk_(HkdfExtract(Bytes(kSalt), Bytes(canonicalCode))) {
  constexpr std::string_view kHex = "0123456789abcdef";
  topic = "astrion/";
  for (const std::uint8_t byte : HkdfExpand(prk_, Bytes("topic"), 16)) {
    topic += kHex[byte >> 4];
    topic += kHex[byte & 15];
  }
}

// Depends on the sender's id alone, which the frame header carries, so a player can open a hello
// before the two have paired.
RoomKey RoomSecrets::HelloKey(const SessionId& sender) const {
  return ToKey(HkdfExpand(prk_, Info("hello", sender), 32));
}

// The order of the ids counts: each direction gets its own key, so both players can use the same
// frame counters without repeating a nonce under one key.
RoomKey RoomSecrets::DataKey(const SessionId& from, const SessionId& to) const {
  return ToKey(HkdfExpand(prk_, Info("data", from, to), 32));
}

std::vector<std::uint8_t> SealGcm(const RoomKey& key, const GcmNonce& nonce,
                                  std::span<const std::uint8_t> aad,
                                  std::span<const std::uint8_t> plaintext) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  std::vector<std::uint8_t> sealed(plaintext.size() + kGcmTagSize);
  int length = 0;
  // GCM fixes the order: associated data first (the null output marks it), then the text, and the
  // tag only after the final call, which writes no bytes itself.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &length, aad.data(), static_cast<int>(aad.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), sealed.data(), &length, plaintext.data(),
                              static_cast<int>(plaintext.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), sealed.data() + plaintext.size(), &length) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagSize),
                                sealed.data() + plaintext.size()) == 1;
  if (!ok) throw std::runtime_error("AES-256-GCM failed");
  return sealed;
}

bool OpenGcm(const RoomKey& key, const GcmNonce& nonce, std::span<const std::uint8_t> aad,
             std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plaintext) {
  // Cleared first, so that every failure leaves it empty; `sealed` must therefore not view this
  // vector.
  plaintext.clear();
  if (sealed.size() < kGcmTagSize) return false;
  const std::size_t textSize = sealed.size() - kGcmTagSize;
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  // Decrypted bytes wait here, out of the caller's sight, until the final call has checked the tag
  // over them.
  std::vector<std::uint8_t> text(textSize);
  std::array<std::uint8_t, kGcmTagSize> tag{};
  std::copy(sealed.begin() + static_cast<std::ptrdiff_t>(textSize), sealed.end(), tag.begin());
  int length = 0;
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, aad.data(), static_cast<int>(aad.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), text.data(), &length, sealed.data(), static_cast<int>(textSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagSize), tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), text.data() + textSize, &length) == 1;
  if (!ok) return false;
  plaintext = std::move(text);
  return true;
}

}  // namespace astrion
