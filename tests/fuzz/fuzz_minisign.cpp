// A public key, a signature and a package, split at the first two NULs: each reader gives a
// value or an error text, and nothing verifies against the wrong bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "services/updater/minisign.h"

using namespace velnor::shell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t first = input.find('\0');
    const size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
    const std::string_view key_text = input.substr(0, first);
    const std::string_view signature_text =
        first == std::string_view::npos ? "" : input.substr(first + 1, second - first - 1);
    const std::string_view package =
        second == std::string_view::npos ? "" : input.substr(second + 1);

    auto key = parse_minisign_key(key_text);
    auto signature = parse_minisign_signature(signature_text);
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(package.data()), package.size());
    auto verified = verify_minisign(key_text, signature_text, bytes);
    // Verification needs both readers to succeed.
    if (verified.ok() && (!key.ok() || !signature.ok())) std::abort();
    if (key.ok() && signature.ok()) {
        MinisignHasher hasher;
        hasher.update(bytes);
        (void)verify_minisign_digest(key.value(), signature.value(), hasher.finish());
    }
    return 0;
}
