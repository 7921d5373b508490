// Ed25519 signatures through libsodium: a board's key pair from its secret
// seed, signing a text and checking a signature. Values in, values out; the
// only thing taken from the system is the randomness of a new seed.
#ifndef LEAGUE_SIGNING_H_
#define LEAGUE_SIGNING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "league/league_file.h"

// The 32-byte seed a key pair is made from: what LEAGUE.KEY keeps.
constexpr size_t kSeedSize = 32;
using KeySeed = std::array<uint8_t, kSeedSize>;
constexpr size_t kSignatureSize = 64;

struct KeyPair {
  PublicKey publicKey{};
  std::array<uint8_t, 64> secretKey{};  // libsodium's: seed and public key
};

// False when libsodium cannot start (no randomness from the system); every
// function below calls it first.
bool signingReady();

// A new seed from the system's randomness. False when there is none.
bool newKeySeed(KeySeed* seed);

// The key pair of a seed: always the same for the same seed.
KeyPair keyPairOf(const KeySeed& seed);

// The 64-byte signature of `message`, in 128 hex digits.
std::string signText(std::string_view message, const KeyPair& keys);

// True when `signatureHex` (128 hex digits) is the signature of `message`
// by the holder of `key`.
bool signatureHolds(std::string_view message, std::string_view signatureHex,
                    const PublicKey& key);

#endif  // LEAGUE_SIGNING_H_
