// A release endpoint's answer from the network: the manifest reader gives a release or an
// error text, and a release is offered only when it is newer than the running version.
#include <cstdint>
#include <cstdlib>

#include "semantic_version.h"
#include "services/updater/release_manifest.h"

using velnor::shell::offers_update;
using velnor::shell::parse_release_manifest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto manifest = parse_release_manifest(body, "linux-x86_64");
    if (!manifest.ok()) return 0;
    const auto current = velnor::config::parse_semantic_version("0.1.9");
    if (!current.ok()) std::abort();
    if (offers_update(manifest.value(), current.value()) &&
        offers_update(manifest.value(), manifest.value().version))
        std::abort();
    return 0;
}
