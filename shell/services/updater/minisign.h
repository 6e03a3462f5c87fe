#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "result.h"

namespace velnor::shell {

// A minisign public key: its 8-byte key id and the Ed25519 key.
struct MinisignKey {
    std::array<uint8_t, 8> key_id{};
    std::array<uint8_t, crypto_sign_PUBLICKEYBYTES> public_key{};
};

enum class MinisignAlgorithm {
    Prehashed,  // "ED": the signature is over the file's BLAKE2b-512
    Legacy,     // "Ed": the signature is over the file itself
};

// One `.minisig` file: the file's signature and the global signature over it and the
// trusted comment.
struct MinisignSignature {
    MinisignAlgorithm algorithm = MinisignAlgorithm::Prehashed;
    std::array<uint8_t, 8> key_id{};
    std::array<uint8_t, crypto_sign_BYTES> signature{};
    std::string trusted_comment;
    std::array<uint8_t, crypto_sign_BYTES> global_signature{};
};

// `text` is the base64 of the whole public-key file (comment line and key line).
Result<MinisignKey> parse_minisign_key(std::string_view text);
// `text` is the base64 of the whole `.minisig` file.
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// Checks that `signature` was made by `key` and that its trusted comment is the signed one;
// the file itself is checked by `verify_minisign_digest` or `verify_minisign_message`.
Result<void> check_minisign_signer(const MinisignKey& key, const MinisignSignature& signature);

// The file's BLAKE2b-512, fed in pieces while it arrives.
class MinisignHasher {
  public:
    MinisignHasher();
    void update(std::span<const uint8_t> bytes);
    [[nodiscard]] std::array<uint8_t, crypto_generichash_BYTES_MAX> finish();

  private:
    crypto_generichash_state state_{};
};

// A prehashed signature against the file's digest.
Result<void> verify_minisign_digest(const MinisignKey& key, const MinisignSignature& signature,
                                    std::span<const uint8_t> digest);
// Either form against the whole file (a legacy signature needs all of it at once).
Result<void> verify_minisign_message(const MinisignKey& key, const MinisignSignature& signature,
                                     std::span<const uint8_t> message);

// The whole check of one file: key and signature as the updater settings and the release
// manifest give them.
Result<void> verify_minisign(std::string_view pubkey, std::string_view signature,
                             std::span<const uint8_t> message);

}  // namespace velnor::shell
