// Signing and checking with libsodium's crypto_sign.
#include "league/signing.h"

#include <sodium.h>

// libsodium reads and writes these lengths through bare pointers, so an array of another size
// would be overrun. The build stops instead.
static_assert(crypto_sign_PUBLICKEYBYTES == kPublicKeySize);
static_assert(crypto_sign_SECRETKEYBYTES == 64);
static_assert(crypto_sign_SEEDBYTES == kSeedSize);
static_assert(crypto_sign_BYTES == kSignatureSize);

bool signingReady() {
  // sodium_init is safe to call again: 1 means it already ran.
  return sodium_init() >= 0;
}

bool newKeySeed(KeySeed* seed) {
  if (!signingReady())
    return false;
  randombytes_buf(seed->data(), seed->size());
  return true;
}

KeyPair keyPairOf(const KeySeed& seed) {
  KeyPair keys;
  // The result is not needed here: deriving keys from a seed uses no randomness. Signing below is
  // likewise deterministic.
  signingReady();
  crypto_sign_seed_keypair(keys.publicKey.data(), keys.secretKey.data(),
                           seed.data());
  return keys;
}

std::string signText(std::string_view message, const KeyPair& keys) {
  std::array<uint8_t, kSignatureSize> signature{};
  signingReady();
  // The null argument skips the signature's length, which is always crypto_sign_BYTES.
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const uint8_t*>(message.data()),
                       message.size(), keys.secretKey.data());
  return hexText(signature.data(), signature.size());
}

bool signatureHolds(std::string_view message, std::string_view signatureHex,
                    const PublicKey& key) {
  std::array<uint8_t, kSignatureSize> signature{};
  // Text that does not parse as a full signature is refused here, so the check below never runs on
  // a partly filled array. libsodium answers 0 for a match, hence the comparison.
  if (!signingReady() ||
      !parseHex(signatureHex, signature.data(), signature.size())) {
    return false;
  }
  return crypto_sign_verify_detached(
             signature.data(), reinterpret_cast<const uint8_t*>(message.data()),
             message.size(), key.data()) == 0;
}
