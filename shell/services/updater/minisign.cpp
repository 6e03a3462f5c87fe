#include "minisign.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velnor::shell {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kSignatureMismatch =
    "The update's signature does not match the downloaded package.";

Result<QByteArray> decode_base64(std::string_view text, std::string_view what) {
    auto decoded =
        QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())).trimmed(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return Error{std::string(what) + " is not valid base64."};
    return std::move(*decoded);
}

// The lines of a minisign file, without their line ends ("\r\n" too).
QList<QByteArray> lines_of(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

template <size_t N>
void copy_into(std::array<uint8_t, N>& out, const QByteArray& bytes, qsizetype from) {
    std::copy_n(reinterpret_cast<const uint8_t*>(bytes.constData()) + from, N, out.begin());
}

std::string key_id_text(const std::array<uint8_t, 8>& id) {
    // minisign prints the id as a little-endian 64-bit number.
    std::string text;
    char digit[3];
    for (size_t i = id.size(); i-- > 0;) {
        std::snprintf(digit, sizeof digit, "%02X", id[i]);
        text += digit;
    }
    return text;
}

void ensure_sodium() {
    // Safe to call more than once; below 0 libsodium cannot work at all.
    static const int ready = sodium_init();
    if (ready < 0) std::abort();
}

bool ed25519_verify(const std::array<uint8_t, crypto_sign_BYTES>& signature,
                    std::span<const uint8_t> message, const MinisignKey& key) {
    ensure_sodium();
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                       key.public_key.data()) == 0;
}

}  // namespace

Result<MinisignKey> parse_minisign_key(std::string_view text) {
    auto file = decode_base64(text, "The updater's public key");
    if (!file) return Error{file.error()};
    const QList<QByteArray> lines = lines_of(*file);
    if (lines.size() != 2 || !lines[0].startsWith(kUntrustedPrefix.data()))
        return Error{"The updater's public key is not a minisign public key file."};
    auto key_line = decode_base64(lines[1].toStdString(), "The updater's public key line");
    if (!key_line) return Error{key_line.error()};
    if (key_line->size() != 2 + 8 + qsizetype(crypto_sign_PUBLICKEYBYTES) ||
        !key_line->startsWith("Ed"))
        return Error{"The updater's public key is not an Ed25519 minisign key."};
    MinisignKey key;
    copy_into(key.key_id, *key_line, 2);
    copy_into(key.public_key, *key_line, 10);
    return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    auto file = decode_base64(text, "The update's signature");
    if (!file) return Error{file.error()};
    const QList<QByteArray> lines = lines_of(*file);
    if (lines.size() != 4 || !lines[0].startsWith(kUntrustedPrefix.data()) ||
        !lines[2].startsWith(kTrustedPrefix.data()))
        return Error{"The update's signature is not a minisign signature file."};
    auto signature_line = decode_base64(lines[1].toStdString(), "The update's signature line");
    if (!signature_line) return Error{signature_line.error()};
    if (signature_line->size() != 2 + 8 + qsizetype(crypto_sign_BYTES))
        return Error{"The update's signature line has the wrong length."};
    MinisignSignature signature;
    if (signature_line->startsWith("ED"))
        signature.algorithm = MinisignAlgorithm::Prehashed;
    else if (signature_line->startsWith("Ed"))
        signature.algorithm = MinisignAlgorithm::Legacy;
    else
        return Error{"The update's signature uses an unknown algorithm."};
    copy_into(signature.key_id, *signature_line, 2);
    copy_into(signature.signature, *signature_line, 10);
    signature.trusted_comment = lines[2].mid(qsizetype(kTrustedPrefix.size())).toStdString();
    auto global = decode_base64(lines[3].toStdString(), "The update's global signature");
    if (!global) return Error{global.error()};
    if (global->size() != qsizetype(crypto_sign_BYTES))
        return Error{"The update's global signature has the wrong length."};
    copy_into(signature.global_signature, *global, 0);
    return signature;
}

Result<void> check_minisign_signer(const MinisignKey& key, const MinisignSignature& signature) {
    if (signature.key_id != key.key_id)
        return Error{"The update is signed with another key (key id " +
                     key_id_text(signature.key_id) + ", expected " + key_id_text(key.key_id) +
                     ")."};
    // The trusted comment is only worth something if the global signature covers it.
    std::string signed_part(reinterpret_cast<const char*>(signature.signature.data()),
                            signature.signature.size());
    signed_part += signature.trusted_comment;
    const auto* bytes = reinterpret_cast<const uint8_t*>(signed_part.data());
    if (!ed25519_verify(signature.global_signature, {bytes, signed_part.size()}, key))
        return Error{"The update signature's trusted comment does not verify."};
    return {};
}

MinisignHasher::MinisignHasher() {
    ensure_sodium();
    crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void MinisignHasher::update(std::span<const uint8_t> bytes) {
    crypto_generichash_update(&state_, bytes.data(), bytes.size());
}

std::array<uint8_t, crypto_generichash_BYTES_MAX> MinisignHasher::finish() {
    std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_final(&state_, digest.data(), digest.size());
    return digest;
}

Result<void> verify_minisign_digest(const MinisignKey& key, const MinisignSignature& signature,
                                    std::span<const uint8_t> digest) {
    if (signature.algorithm != MinisignAlgorithm::Prehashed)
        return Error{"A legacy signature cannot be checked against a digest."};
    if (auto signer = check_minisign_signer(key, signature); !signer) return signer;
    if (!ed25519_verify(signature.signature, digest, key))
        return Error{std::string(kSignatureMismatch)};
    return {};
}

Result<void> verify_minisign_message(const MinisignKey& key, const MinisignSignature& signature,
                                     std::span<const uint8_t> message) {
    if (signature.algorithm == MinisignAlgorithm::Prehashed) {
        MinisignHasher hasher;
        hasher.update(message);
        const auto digest = hasher.finish();
        return verify_minisign_digest(key, signature, digest);
    }
    if (auto signer = check_minisign_signer(key, signature); !signer) return signer;
    if (!ed25519_verify(signature.signature, message, key))
        return Error{std::string(kSignatureMismatch)};
    return {};
}

Result<void> verify_minisign(std::string_view pubkey, std::string_view signature,
                             std::span<const uint8_t> message) {
    auto key = parse_minisign_key(pubkey);
    if (!key) return Error{key.error()};
    auto parsed = parse_minisign_signature(signature);
    if (!parsed) return Error{parsed.error()};
    return verify_minisign_message(*key, *parsed, message);
}

}  // namespace velnor::shell
